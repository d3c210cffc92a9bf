// The MUTCD browse filter at its bounds: each bound is compared upper-cased with the field
// at full width, and a bound left at its start value is not applied.
#include "codes/brssleg.h"
#include "codes_fixture.h"

using namespace tb::codes;

namespace {

class SlegBoundsTest : public tbtest::CodesTest {};

TEST_F(SlegBoundsTest, BoundsAtFullWidth) {
    makeSleg({{"R1", "Stop", "1"},
              {"R1-1", "STOP AHEAD", "1"},
              {"R1-10", "stop", "1"},
              {"W1-1", "ARROW", "0"},
              {"~1", "TILDE", "1"},
              {"X9", "NEGATIVE", "-0.01"},
              {"r1-5", "LOWER", "1"}});
    tb::data::Cursor& sleg = session.open("sleg", dataFile("sleg.dbf"));
    const std::string z12(12, 'Z'), z60(60, 'Z');
    struct Case {
        const char* name;
        SlegBounds bounds;
        std::vector<std::string> shown;
    } cases[] = {
        {"start values", {"", z12, "", z60}, {"R1", "R1-1", "R1-10", "W1-1", "~1", "r1-5"}},
        // A shorter highest code leaves out the longer codes that begin with it.
        {"high R1", {"", "R1", "", z60}, {"R1"}},
        {"low r1-1 raised", {"r1-1", z12, "", z60}, {"R1-1", "R1-10", "W1-1", "~1", "r1-5"}},
        // Eleven Z is a bound like any other; twelve is the start value.
        {"high 11 Z", {"", std::string(11, 'Z'), "", z60}, {"R1", "R1-1", "R1-10", "W1-1", "r1-5"}},
        {"low desc stop", {"", z12, "stop", z60}, {"R1", "R1-1", "R1-10", "~1"}},
        {"high desc STOP", {"", z12, "", "STOP"}, {"R1", "R1-10", "W1-1", "r1-5"}},
        {"full-width low code", {"R1-10       ", z12, "", z60}, {"R1-10", "W1-1", "~1", "r1-5"}},
        {"quotes are text",
         {"\"+LEGEND+\"", z12, "", z60},
         {"R1", "R1-1", "R1-10", "W1-1", "~1", "r1-5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sleg.setFilter(slegFilter(c.bounds));
        std::vector<std::string> shown;
        sleg.scan([&](tb::data::Cursor& r) {
            shown.push_back(tb::data::trim(r.text("legend")));
            return true;
        });
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
