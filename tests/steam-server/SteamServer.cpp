// A stand-in for the Steam Web API on 127.0.0.1, for the profile scenario scripts. It answers
// GetPlayerSummaries by the Steam ID asked for, with the bodies the game must handle, and
// serves the avatar picture. Writes its port to the file named on the command line once it
// listens, then serves until it is stopped.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "support/LoopbackServer.h"
#include "support/Pictures.h"

namespace {

// The key the scenario scripts run with; any other is refused as the real service does.
const std::string testKey = "0123456789ABCDEF0123456789ABCDEF";

std::string player(const std::string& fields) { return R"({"response":{"players":[{)" + fields + "}]}}"; }

// 184 x 184: the 140 x 140 corner at the bottom left is orange, the rest slate, so a wrong cut shows.
std::string avatarPicture() {
    std::shared_ptr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, 184, 184, 32, SDL_PIXELFORMAT_RGBA32),
                                   SDL_FreeSurface);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            bool corner = x < 140 && y >= s->h - 140; // SDL keeps the top row first
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                corner ? SDL_MapRGBA(s->format, 240, 140, 40, 255) : SDL_MapRGBA(s->format, 60, 70, 90, 255);
        }
    return cr::test::pictureFile(s.get(), true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: caseroll_steam_server PORT_FILE\n";
        return 2;
    }
    cr::test::LoopbackServer server;
    const std::string avatar = avatarPicture();
    std::string base;
    server.http.Get("/avatar.png",
                    [&](const httplib::Request&, httplib::Response& res) { res.set_content(avatar, "image/png"); });
    server.http.Get("/ISteamUser/GetPlayerSummaries/v0002/", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("key") != testKey) {
            res.status = 403;
            res.set_content("<html>Forbidden</html>", "text/html");
            return;
        }
        const std::string id = req.get_param_value("steamids");
        const std::string avatarField = R"("avatarfull":")" + base + R"(/avatar.png")";
        std::string sizeTags;
        for (int i = 0; i < 5000; ++i) sizeTags += "<size=999>";
        const std::map<std::string, std::string> bodies = {
            {"76561197960287930", player(R"("personaname":"Kaira",)" + avatarField)},
            {"7656119796028793", player(R"("personaname":"Kaira",)" + avatarField)},
            {"76561197960287931", R"({"response":{"players":[]}})"},
            {"76561197960287932", "<html>Service Unavailable</html>"},
            {"76561197960287933", player(avatarField)},
            {"76561197960287934", player(R"("personaname":"Noor")")},
            {"76561197960287936", player(R"("personaname":"Late",)" + avatarField)},
            {"76561197960287937", player(R"("personaname":"Ash","avatarfull":"file:///etc/passwd")")},
            // Names that hold the labels' markup, and one far longer than Steam allows.
            {"76561197960287939", player(R"("personaname":"<size=999>Big</color>Evil",)" + avatarField)},
            {"76561197960287940", player("\"personaname\":\"" + sizeTags + "\"," + avatarField)},
        };
        if (id == "76561197960287935") {
            res.status = 500;
            res.set_content("Internal Server Error", "text/plain");
            return;
        }
        if (id == "76561197960287938") { // the body is cut off halfway
            const std::string body = player(R"("personaname":"Cut",)" + avatarField);
            res.set_content_provider(body.size(), "application/json", [body](size_t, size_t, httplib::DataSink& sink) {
                sink.write(body.data(), body.size() / 2);
                return false;
            });
            return;
        }
        // The slow one answers after any other request made right after it.
        if (id == "76561197960287936") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        auto body = bodies.find(id);
        res.set_content(body != bodies.end() ? body->second : R"({"response":{"players":[]}})", "application/json");
    });
    server.start();
    base = server.url("");
    {
        std::ofstream out(std::string(argv[1]) + ".part");
        out << server.url("").substr(server.url("").rfind(':') + 1) << "\n";
    }
    std::rename((std::string(argv[1]) + ".part").c_str(), argv[1]);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
