/*
 * Tries passwordMatches on pairs of typed and stored text, and runs runLogin with a scripted user
 * in place of dialogs. Script supplies both hooks: one hands out the prepared answers in order and
 * counts the requests, the other collects the messages. A login test fills the answers, runs the
 * login, then reads the count and the messages.
 */
#include "frame/password.h"

#include <gtest/gtest.h>

#include <deque>

namespace tb::frame {
namespace {

TEST(Password, ComparisonCases) {
    // Case and outer blanks do not count, so "  Secret " equals "secret" and a stored value of
    // blanks equals an empty entry.
    struct Case {
        const char* typed;
        const char* stored;
        bool ok;
    } cases[] = {
        {"secret", "SECRET", true},
        {"  Secret ", "secret", true},
        {"secret", "  SECRET    ", true},
        {"secret", "secrets", false},
        {"secrets", "secret", false},
        {"", "", true},
        {"", "          ", true},
        {"   ", "", true},
        {"", "x", false},
        {"x", "", false},
        // The box takes ten characters: a longer stored password never matches.
        {"ABCDEFGHIJK", "ABCDEFGHIJK", false},
        {"ABCDEFGHIJ", "ABCDEFGHIJ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passwordMatches(c.typed, c.stored), c.ok)
            << "typed '" << c.typed << "' stored '" << c.stored << "'";
    }
}

// The hooks capture this, so the Script must outlive them. There must be an answer for each
// request, since front() on an empty deque is undefined.
struct Script {
    std::deque<std::string> answers;
    std::vector<std::string> shown;
    int asked = 0;
    LoginHooks hooks() {
        return {[this] {
                    ++asked;
                    std::string a = answers.front();
                    answers.pop_front();
                    return a;
                },
                [this](const std::string& m) { shown.push_back(m); }};
    }
};

TEST(Login, TwoWrongThenRightStarts) {
    Script s;
    s.answers = {"no", "nope", "letmein"};
    std::string stored = "LETMEIN";
    EXPECT_TRUE(runLogin(stored, s.hooks()));
    EXPECT_EQ(s.asked, 3);
    EXPECT_EQ(s.shown, (std::vector<std::string>{"Sorry - incorrect password",
                                                 "Sorry - incorrect password"}));
    EXPECT_TRUE(stored.empty());  // the stored password is not kept
}

TEST(Login, ThreeWrongEnds) {
    Script s;
    // The fourth answer is right but must stay unused: asking stops at three.
    s.answers = {"a", "b", "c", "letmein"};
    std::string stored = "letmein";
    EXPECT_FALSE(runLogin(stored, s.hooks()));
    EXPECT_EQ(s.asked, 3);
    ASSERT_EQ(s.shown.size(), 4u);
    EXPECT_EQ(s.shown.back(), "Contact Administrator for Password");
}

TEST(Login, RightFirstTimeAsksOnce) {
    Script s;
    s.answers = {"x"};
    std::string stored = "X";
    EXPECT_TRUE(runLogin(stored, s.hooks()));
    EXPECT_EQ(s.asked, 1);
    EXPECT_TRUE(s.shown.empty());
}

}  // namespace
}  // namespace tb::frame
