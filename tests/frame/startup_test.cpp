/*
 * Tests the two decisions a program start makes: passGate says whether the start may go on, and
 * chooseBackdrop whether a picture or a title is shown. The fixture builds a StartEnv on a
 * temporary folder, and the tests steer the result by the files they put there. Password answers
 * come from a scripted queue and messages go to a ScriptedPrompter, so a test can check the
 * returned Gate, the number of questions and the texts shown.
 */
#include "frame/startup.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "frame/frame_fixture.h"
#include "ui/scripted_prompter.h"
#include "xbase/memvar.h"

namespace tb::frame {
namespace {

using testing::TempFolderTest;

class StartupTest : public TempFolderTest {
  protected:
    StartEnv env(const std::string& user = "clerk") const {
        StartEnv e;
        e.startFolder = dir;
        e.tempFolder = dir / "tmp";
        e.station = {"PC7", user};
        e.today = data::Date::fromYmd(2026, 12, 27);
        return e;
    }
    // Saves the password as a memory variable in the file "pword" of the start folder. A test that
    // skips this call starts without a password file.
    void writePword(const std::string& password) {
        xbase::saveMemVars(dir / "pword", {{"XXPWENTER", xbase::Value::text(password)}});
    }
    // Answers the password dialog in order and counts the showings.
    std::function<std::string()> answers(std::deque<std::string> a) {
        // The queue lives in the fixture and the returned function reaches it through this, so a
        // later answers() call also replaces what an earlier function would hand out.
        typed = std::move(a);
        return [this] {
            ++asked;
            // front() on an empty deque is undefined, so a test must queue at least as many
            // answers as the gate will ask for.
            std::string s = typed.front();
            typed.pop_front();
            return s;
        };
    }
    std::deque<std::string> typed;
    int asked = 0;
};

TEST_F(StartupTest, SecondStartIsTurnedAwayBeforeAnyLogin) {
    writePword("secret");
    ui::ScriptedPrompter prompter;
    // Stays alive to the end of the test, so the second start meets a lock that is still held.
    InstanceLock first;
    ASSERT_EQ(passGate(first, env(), prompter, answers({"secret"})), Gate::Run);
    ASSERT_EQ(asked, 1);

    prompter.clear();
    InstanceLock second;
    EXPECT_EQ(passGate(second, env(), prompter, answers({"secret"})), Gate::AlreadyRunning);
    // Still 1 from the first start: the password function was not called again.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Application is already running"));
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Title"));
    EXPECT_EQ(prompter.shown[0].icon, ui::Icon::Stop);

    // Another user on the same machine is not blocked.
    InstanceLock other;
    EXPECT_EQ(passGate(other, env("boss"), prompter, answers({"SECRET"})), Gate::Run);
}

TEST_F(StartupTest, LoginCasesWithThePasswordFile) {
    // Case and outer blanks do not count: "Secret" accepts " secret  ". A blank stored password is
    // matched by a blank entry, but is still asked for once.
    struct Case {
        const char* stored;
        std::deque<std::string> typed;
        Gate gate;
        int asked;
    } cases[] = {
        {"Secret", {" secret  "}, Gate::Run, 1},
        {"Secret", {"x", "y", "SECRET"}, Gate::Run, 3},
        {"Secret", {"x", "y", "z"}, Gate::LoginFailed, 3},
        {"Secret", {"", "", ""}, Gate::LoginFailed, 3},
        {"", {""}, Gate::Run, 1},
        {"   ", {"  "}, Gate::Run, 1},
    };
    for (const Case& c : cases) {
        writePword(c.stored);
        ui::ScriptedPrompter prompter;
        // Destroyed at the end of each pass; if its lock outlived it, the next case, with the same
        // user, would end as already running.
        InstanceLock lock;
        asked = 0;
        EXPECT_EQ(passGate(lock, env(), prompter, answers(c.typed)), c.gate) << c.stored;
        EXPECT_EQ(asked, c.asked) << c.stored;
        // A successful login has one wrong answer fewer than questions: "x", "y", "SECRET" asks 3
        // times and complains twice. A failed one complains all 3 times.
        const int wrong = c.gate == Gate::Run ? c.asked - 1 : 3;
        EXPECT_EQ(prompter.texts().count(QStringLiteral("Sorry - incorrect password")), wrong);
        EXPECT_EQ(prompter.showed(QStringLiteral("Contact Administrator for Password")),
                  c.gate == Gate::LoginFailed);
    }
}

TEST_F(StartupTest, NoPasswordFileNoLogin) {
    ui::ScriptedPrompter prompter;
    InstanceLock lock;
    EXPECT_EQ(passGate(lock, env(), prompter, answers({})), Gate::Run);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(StartupTest, UnreadablePasswordFileLetsNoOneIn) {
    std::ofstream(dir / "pword", std::ios::binary) << "junk";
    ui::ScriptedPrompter prompter;
    InstanceLock lock;
    EXPECT_EQ(passGate(lock, env(), prompter, answers({""})), Gate::LoginFailed);
    // The gate closes without a question, so a damaged file is not treated like an absent one.
    EXPECT_EQ(asked, 0);
}

TEST_F(StartupTest, BackdropAndNopic) {
    std::filesystem::create_directories(dir / "tmp");
    EXPECT_FALSE(chooseBackdrop(env()).picture);
    std::ofstream(dir / "tmp" / "NQX.bmp") << "x";
    Backdrop b = chooseBackdrop(env());
    ASSERT_TRUE(b.picture);
    EXPECT_FALSE(b.title);
    // An empty "nopic" in the start folder is enough. It wins over the bitmap, which is still in
    // the temp folder.
    std::ofstream(dir / "nopic") << "";
    b = chooseBackdrop(env());
    EXPECT_FALSE(b.picture);
    ASSERT_TRUE(b.title);
    EXPECT_EQ(*b.title, "Fernlakes, Inc.");
}

}  // namespace
}  // namespace tb::frame
