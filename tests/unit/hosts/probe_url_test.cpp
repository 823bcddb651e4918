#include "hosts/command/probe_url.h"

#include <gtest/gtest.h>

namespace velandoc {
namespace {

struct ProblemCase {
  const char* url;
  const char* problem;  // null: none
};

TEST(ProbeUrl, SaysWhatToTypeInstead) {
  constexpr ProblemCase kCases[] = {
      {"http://docs.example.test/", nullptr},
      {"https://docs.example.test", nullptr},
      {"HTTPS://docs.example.test", nullptr},
      {"http://docs.example.test:8080/a?b#c", nullptr},
      {"http://user:word@docs.example.test/", nullptr},
      {"http://[::1]/", nullptr},
      {"http://b\xC3\xBC"
       "cher.example.test/",
       nullptr},
      {"docs.example.test",
       "'docs.example.test' has no scheme: did you mean 'https://docs.example.test'?"},
      {"docs.example.test/a://b",
       "'docs.example.test/a://b' has no scheme: did you mean 'https://docs.example.test/a://b'?"},
      {"localhost:8080", "'localhost:8080' has no scheme: did you mean 'https://localhost:8080'?"},
      {"//docs.example.test",
       "'//docs.example.test' has no scheme: did you mean 'https://docs.example.test'?"},
      {"http:docs.example.test",
       "'http:docs.example.test' has no scheme: did you mean 'http://docs.example.test'?"},
      {"https:/docs.example.test",
       "'https:/docs.example.test' has no scheme: did you mean 'https://docs.example.test'?"},
      {"", "'' has no scheme: did you mean 'https://HOST'?"},
      {"http:", "'http:' has no scheme: did you mean 'http://HOST'?"},
      {"ftp://docs.example.test",
       "'ftp://docs.example.test' cannot be probed: only http:// and https:// are spoken"},
      {"://docs", "'://docs' cannot be probed: only http:// and https:// are spoken"},
      {"http://", "'http://' names no host: type 'http://HOST'"},
      {"HTTP:///path", "'HTTP:///path' names no host: type 'http://HOST'"},
      {"https://:443/", "'https://:443/' names no host: type 'https://HOST'"},
      {"http://user@/", "'http://user@/' names no host: type 'http://HOST'"},
      {"http://\xFF/", "a URL must be UTF-8 text: type other bytes as %XX"},
  };
  for (const ProblemCase& row : kCases) {
    const auto problem = FindUrlProblem(row.url);
    EXPECT_EQ(problem.has_value(), row.problem != nullptr) << row.url;
    EXPECT_EQ(problem.value_or(""), row.problem != nullptr ? row.problem : "");
  }
}

TEST(ProbeUrl, FindsThePortThatIsNotUsed) {
  struct Row {
    const char* url;
    const char* port;  // empty: none
  };
  constexpr Row kCases[] = {
      {"http://docs.example.test/", ""},
      {"http://docs.example.test:80/", ""},
      {"https://docs.example.test:443/", ""},
      {"https://docs.example.test:80/", "80"},
      {"http://docs.example.test:443", "443"},
      {"http://docs.example.test:8080/x:1", "8080"},
      {"http://docs.example.test:/", ""},
      {"http://docs.example.test/a:81", ""},
      {"http://user:word@docs.example.test", ""},
      {"http://user:word@docs.example.test:81", "81"},
      {"http://[::1]/", ""},
      {"http://[::1]:81/", "81"},
      {"docs.example.test:81", ""},
  };
  for (const Row& row : kCases)
    EXPECT_EQ(FindUnusedPort(row.url).value_or(""), row.port) << row.url;
}

}  // namespace
}  // namespace velandoc
