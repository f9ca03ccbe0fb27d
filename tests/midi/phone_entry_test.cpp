// Entries read back as the conversion wrote them: the key a name sounds at,
// the length of its tag, and the characters the keypad goes by.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "midi/Conversion.h"
#include "midi/Phone.h"
#include "midi/PhoneEntry.h"

using notenlotse::PhoneEntry;

TEST(PhoneEntry, EveryNameTheConversionWritesReadsBackToTheKeyItSounds) {
  notenlotse::Converter converter;
  for (int code = 1; code <= 127; ++code) {
    const std::string line = converter.NoteName(static_cast<std::uint8_t>(code)) + "(1/4)";
    // The octave above the phone's is written as its top octave.
    const int sounding = code > notenlotse::kHighestPhoneKey && code <= notenlotse::kHighestPhoneKey + 12 ? code - 12
                                                                                                          : code;
    EXPECT_EQ(PhoneEntry(line).key(), sounding) << line;
    EXPECT_EQ(PhoneEntry(line).divisor(), 4) << line;
  }
}

TEST(PhoneEntry, NamesNoConversionWritesHaveNoKey) {
  EXPECT_EQ(PhoneEntry("p  2(1/8)").key(), 0);
  EXPECT_EQ(PhoneEntry("p  (1/8)").key(), 0);
  EXPECT_EQ(PhoneEntry("? 200(1/4)").key(), 0);  // past MIDI's keys: silent
  for (const char* line : {"X  2(1/4)", "C  4(1/4)", "C  0(1/4)", "Cis(1/4)", "C  12(1/4)", "? (1/4)", "? -3(1/4)",
                           "? 5x(1/4)", ""})
    EXPECT_EQ(PhoneEntry(line).key(), std::nullopt) << line;
}

TEST(PhoneEntry, TheTagIsFromTheLastBracket) {
  EXPECT_EQ(PhoneEntry("Gis3(1/56)").name(), "Gis3");
  EXPECT_EQ(PhoneEntry("Gis3(1/56)").divisor(), 56);
  EXPECT_EQ(PhoneEntry("C  2(1/4)(1/8)").divisor(), 8);
  EXPECT_EQ(PhoneEntry("C  2").name(), "C  2");
  EXPECT_EQ(PhoneEntry("C  2").divisor(), std::nullopt);
  for (const char* tag : {"(1/0)", "(1/x)", "(1/)", "(1/-4)", "(2/4)", "(1/4", "1/4)", "(1/4 )"})
    EXPECT_EQ(notenlotse::tagDivisor(tag), std::nullopt) << tag;
}

TEST(PhoneEntry, EveryTagTheConversionWritesReadsBack) {
  for (std::int64_t ticks = 1; ticks <= 540; ++ticks) {
    const auto tag = notenlotse::durationTag(ticks, 120);
    if (!tag) continue;
    const auto divisor = notenlotse::tagDivisor(*tag);
    ASSERT_TRUE(divisor) << *tag;
    EXPECT_EQ("(1/" + std::to_string(*divisor) + ")", *tag);
  }
}

TEST(PhoneEntry, WhatTheKeypadGoesBy) {
  const PhoneEntry sharp("Cis1(1/4)");
  EXPECT_EQ(sharp.letter(), 'C');
  EXPECT_EQ(sharp.octave(), '1');
  EXPECT_TRUE(sharp.sharp());
  const PhoneEntry pause("p  2(1/4)");
  EXPECT_EQ(pause.letter(), 'p');
  EXPECT_EQ(pause.octave(), '2');
  EXPECT_FALSE(pause.sharp());
  // A raw key's fourth character is a digit of its number, or its tag.
  EXPECT_EQ(PhoneEntry("? 19(1/4)").octave(), '9');
  EXPECT_EQ(PhoneEntry("? 5(1/4)").octave(), '(');
  EXPECT_EQ(PhoneEntry("p  ").octave(), std::nullopt);
  EXPECT_EQ(PhoneEntry("").letter(), '\0');
}
