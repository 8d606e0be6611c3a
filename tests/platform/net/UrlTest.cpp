/*
 * Checks two string functions on URLs: one appends query parameters with percent-encoded values,
 * the other hides secrets before a URL is shown. Results are compared as whole strings.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

namespace cr {
namespace {

TEST(Url, QueryValuesArePercentEncoded) {
    EXPECT_EQ(urlWithQuery("https://api.example/v2/", {{"key", "a b&c=d/é"}, {"ids", "1,2"}}),
              "https://api.example/v2/?key=a%20b%26c%3Dd%2F%C3%A9&ids=1%2C2");
    // A URL that already has a query is continued with & rather than a second question mark.
    EXPECT_EQ(urlWithQuery("https://x/p?format=json", {{"q", "~ok-._"}}), "https://x/p?format=json&q=~ok-._");
    EXPECT_EQ(urlWithQuery("https://x/p?", {{"a", "1"}}), "https://x/p?a=1");
    EXPECT_EQ(urlWithQuery("https://x/p", {}), "https://x/p");
}

TEST(Url, KeyLikeValuesAreMaskedAndTheRestIsKept) {
    struct Row {
        const char* url;
        const char* shown;
    };
    // The parameter keyboard stays readable although it begins with key, while API_KEY and the
    // percent-encoded api%5Fkey are both masked.
    const Row rows[] = {
        {"https://x/p?key=S1&steamids=76", "https://x/p?key=***&steamids=76"},
        {"https://x/p?steamids=76&API_KEY=S1", "https://x/p?steamids=76&API_KEY=***"},
        {"https://x/p?access_token=S1&client_secret=S2&password=S3&signature=S4",
         "https://x/p?access_token=***&client_secret=***&password=***&signature=***"},
        {"https://x/p?api%5Fkey=S1", "https://x/p?api%5Fkey=***"},
        {"https://x/p?key=S1#top", "https://x/p?key=***#top"},
        {"https://x/p?keyboard=qwerty&flag", "https://x/p?keyboard=qwerty&flag"},
        {"https://user:S1@x/p?a=1", "https://user:***@x/p?a=1"},
        {"https://user@x/p", "https://user@x/p"},
        {"https://x/p", "https://x/p"},
    };
    for (const Row& r : rows) EXPECT_EQ(maskedUrl(r.url), r.shown) << r.url;
}

} // namespace
} // namespace cr
