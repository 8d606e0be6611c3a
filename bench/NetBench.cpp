// A frame of the case screen while fetches hang on a server that never answers: the frame
// must cost what it costs with none in flight.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "BenchWorld.h"
#include "platform/net/CurlHttp.h"
#include "platform/net/Http.h"
#include "support/FetchOwner.h"

namespace cr::bench {
namespace {

// Listens on 127.0.0.1 and never accepts: connections complete in the kernel's queue and
// then wait for a reply that does not come.
struct SilentServer {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), n);
        ::listen(fd, 64);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
};

void BM_CaseScreenFrameWhileFetchesStall(benchmark::State& state) {
    SilentServer silent;
    BenchWorld world;
    CurlHttp curl;
    auto curlIn = world.engine.install(curl);
    world.openScene(0);
    auto* owner = world.engine.createObject("Fetcher")->addComponent<test::FetchOwner>();
    const auto stalled = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i < stalled; ++i)
        world.engine.http().fetch(*owner, "http://127.0.0.1:" + std::to_string(silent.port) + "/" + std::to_string(i),
                                  FetchLimits::text(), [](const FetchResult&) {});
    for (auto _ : state) world.frames(1);
    if (world.engine.http().inFlight().size() != stalled)
        state.SkipWithError("a fetch ended: the timed frames did not all have them in flight");
}
BENCHMARK(BM_CaseScreenFrameWhileFetchesStall)->Arg(0)->Arg(32);

} // namespace
} // namespace cr::bench
