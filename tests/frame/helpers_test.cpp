/*
 * Checks the number and clock-time helpers with tables of inputs and expected results. Times go
 * from text to decimal hours with five decimals and back, and differences are taken between two
 * such times. Refused input must give no value and show its message, which a scripted prompter
 * records. The time warning is checked with a recording bell in place of the real one.
 */
#include "frame/helpers.h"

#include <gtest/gtest.h>

#include "ui/scripted_prompter.h"

namespace tb::frame {
namespace {

using xbase::Decimal;

// Uses EXPECT because the ASSERT macros return without a value and so cannot be used in a function
// that returns one.
Decimal dec(const char* s) {
    Decimal d;
    EXPECT_TRUE(Decimal::parse(s, d)) << s;
    return d;
}

TEST(Lz, DigitTextsWithImpliedDecimals) {
    struct Case {
        const char* in;
        int num, decimal;
        const char* want;
    } cases[] = {
        {"7", 2, 0, "07"},
        {"3", 2, 0, "03"},
        {"0", 2, 0, "00"},
        {"2015", 4, 0, "2015"},
        {"12.5", 8, 4, "00125000"},
        {"12.5", 10, 3, "0000012500"},
        {"999.9999", 8, 4, "09999999"},
        {"0", 8, 4, "00000000"},
        {"2.5", 2, 0, "03"},
        {"12345", 3, 0, "12345"},
        {"1.23456", 6, 2, "000123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lz(dec(c.in), c.num, c.decimal), c.want) << c.in << " " << c.num;
    }
    // The digit text read back over the power of ten is the number again.
    EXPECT_EQ(std::stoll(lz(12.5, 8, 4)) / 10000.0, 12.5);
    // 12.345 has no exact binary form as a double, yet the digits must still come out as 12345.
    EXPECT_EQ(lz(12.345, 8, 3), "00012345");
}

// Going back has to round to the nearest second: 13.99972 hours are 50398.992 seconds, which must
// give 13:59:59 and not 13:59:58. Blank minutes and seconds count as zero, and 24:00 is accepted.
TEST(ClockTime, DecimalHoursAndBack) {
    ui::ScriptedPrompter p;
    struct Case {
        const char* time;
        const char* hours;
        const char* back;
    } cases[] = {
        {"08:30", "8.5", "08:30:00"},         {"08:20", "8.33333", "08:20:00"},
        {"24:00", "24", "24:00:00"},          {"00:00:01", "0.00028", "00:00:01"},
        {"13:59:59", "13.99972", "13:59:59"}, {"07:  :  ", "7", "07:00:00"},
    };
    for (const Case& c : cases) {
        auto h = time2dec(c.time);
        ASSERT_TRUE(h) << c.time;
        EXPECT_EQ(*h, dec(c.hours)) << c.time;
        EXPECT_EQ(dec2time(*h), c.back) << c.time;
    }
    EXPECT_EQ(dec2time(dec("8.5")), "08:30:00");
    EXPECT_EQ(dec2time(dec("0.33333")), "00:20:00");
    EXPECT_TRUE(p.shown.empty());
}

TEST(ClockTime, EveryMinuteAndSecondRoundTrips) {
    // Differences of rounded decimal hours still give the exact seconds.
    for (int s = 0; s < 24 * 3600; s += 37) {
        // The integer division cuts the hours to five decimals, which loses less than 0.036
        // seconds. For 37 seconds it gives 0.01027 hours, or 36.972 seconds, and that still rounds
        // to 37.
        std::string t = dec2time(Decimal{int64_t(s) * 100000 / 3600, 5});
        auto h = time2dec(t);
        ASSERT_TRUE(h);
        auto zero = time2dec("00:00:00");
        EXPECT_EQ(dec2time(*h - *zero), t);
        int hh = s / 3600, mm = s / 60 % 60, ss = s % 60;
        char want[16];
        std::snprintf(want, sizeof want, "%02d:%02d:%02d", hh, mm, ss);
        EXPECT_EQ(t, want);
    }
}

// The time between two clock times, the same whichever of the two comes first.
TEST(ClockTime, TimeDiffIsTheSameInBothOrders) {
    ui::ScriptedPrompter p;
    struct Case {
        const char* start;
        const char* end;
        const char* want;
    } cases[] = {
        {"08:00", "17:30", "09:30:00"},       {"08:00", "08:20", "00:20:00"},
        {"08:00", "08:50", "00:50:00"},       {"08:00:30", "08:01", "00:00:30"},
        {"22:00", "06:00", "16:00:00"},       {"08:30", "08:10", "00:20:00"},
        {"23:59:59", "00:00:01", "23:59:58"}, {"09:15", "09:15", "00:00:00"},
        {"24:00", "00:00", "24:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeDiff(c.start, c.end), std::optional<std::string>(c.want))
            << c.start << " " << c.end;
        EXPECT_EQ(TimeDiff(c.end, c.start), std::optional<std::string>(c.want))
            << c.end << " " << c.start;
    }
    EXPECT_TRUE(p.shown.empty());
}

// A missing time is passed as nullopt and gets the message about parameters, while a badly formed
// one is named in its message. Each refusal must show exactly one message.
TEST(ClockTime, RefusalsShowTheirMessage) {
    struct Case {
        std::optional<std::string_view> start, end;
        const char* text;
    } cases[] = {
        {std::nullopt, "08:00",
         "This function needs TWO parameters\nParameter one: StartTime hh:mm(:ss)\n"
         "Parameter two: EndTime hh:mm(:ss)"},
        {"8:00", "09:00", "8:00: Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'"},
        // The short text sorts after the other and is the end: it is still the one named.
        {"09:00", "8:00", "8:00: Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'"},
        {"9:00", "08:00", "9:00: Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'"},
        {"08:00", "9:0", "9:0: Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'"},
        {"08:00", "        ", "       Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'"},
    };
    for (const Case& c : cases) {
        ui::ScriptedPrompter p;
        EXPECT_FALSE(TimeDiff(c.start, c.end));
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_EQ(p.shown[0].text.toStdString(), c.text);
        EXPECT_EQ(p.shown[0].title, "Timecalculation");
        EXPECT_EQ(p.shown[0].icon, ui::Icon::Exclamation);
        EXPECT_EQ(p.shown[0].buttons, ui::Buttons::Ok);
    }
    ui::ScriptedPrompter p;
    // time2dec shows the message itself, so the two refused texts leave two entries.
    EXPECT_FALSE(time2dec("8:00"));
    EXPECT_FALSE(time2dec(""));
    EXPECT_EQ(p.shown.size(), 2u);
}

TEST(ClockTime, TimeWarningRingsTheUrgentBellAndWaits) {
    struct Recorder : Bell {
        std::vector<std::string> log;
        void setSound(const std::string& f) override { log.push_back("sound " + f); }
        void ring() override { log.push_back("ring"); }
    } rec;
    // The bell is a plain pointer to a local object, so it has to be taken back before the test
    // ends. That happens ahead of the ASSERT below, which could leave the function early.
    setBell(&rec);
    ui::ScriptedPrompter p;
    timeerr1();
    setBell(nullptr);
    // The last entry is setSound with an empty name: the urgent sound is set only for this one
    // ring.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"sound urgent.wav", "ring", "sound "}));
    ASSERT_EQ(p.shown.size(), 1u);
    EXPECT_EQ(p.shown[0].kind, ui::Shown::Kind::Wait);
    EXPECT_EQ(p.shown[0].wait, ui::WaitKind::Key);
    EXPECT_EQ(p.shown[0].text,
              "Hour must be between 01 and 24 and Minutes must be between 00 and 59 and TIME OUT "
              "must be > TIME IN ");
}

}  // namespace
}  // namespace tb::frame
