// The host's pieces on their own: step times, fitting, colour conversion, base64, class
// identifiers, caption matching, colours and the host's cast lookups.
#include <gtest/gtest.h>

#include "host/lib/base64.h"
#include "host/lib/fit.h"
#include "host/lib/frame_times.h"
#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"
#include "host/lib/host_objects.h"
#include "host/lib/settings_options.h"
#include "host/lib/y4m_sink.h"

namespace host {
namespace {

using Times = std::vector<int32_t>;

// Step k stands at k * 1000 / fps, rounded down: at 3 frames a second k = 1 gives 333 and k = 2
// gives 666. The duration itself closes the list, and a duration of 0 leaves the single step 0.
TEST(StepTimes, AtFpsEndWithOneStepAtTheDuration) {
  struct Case {
    int32_t duration, fps;
    Times expected;
  };
  const Case cases[] = {
      {100, 30, {0, 33, 66, 100}},
      {1000, 3, {0, 333, 666, 1000}},
      {1000, 4, {0, 250, 500, 750, 1000}},  // 1000 is reached by k = 4: not repeated
      {0, 30, {0}},
      {1, 1000, {0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepTimesAtFps(c.duration, c.fps), c.expected) << c.duration << " ms at " << c.fps;
  }
  const Times two_seconds = StepTimesAtFps(2000, 30);
  // An assertion, because the two lines after it index entries 59 and 60 and would read past the
  // end of a shorter list.
  ASSERT_EQ(two_seconds.size(), 61u);
  // 59 * 1000 / 30 is 1966.67, rounded down. Adding up steps of 33 ms would give 1947 here, so
  // each time has to come from k itself.
  EXPECT_EQ(two_seconds[59], 1966);
  EXPECT_EQ(two_seconds[60], 2000);
}

// The count takes in each k whose time lies before the duration and leaves out the end: 1000 ms at
// 7 frames a second holds k = 0 to 6, as k = 7 falls on 1000. No duration means no frame.
TEST(StepTimes, FramesHeldForADuration) {
  EXPECT_EQ(FramesFor(1000, 30), 30);
  EXPECT_EQ(FramesFor(1000, 7), 7);
  EXPECT_EQ(FramesFor(1, 30), 1);
  EXPECT_EQ(FramesFor(0, 30), 0);
  EXPECT_EQ(FramesFor(34, 30), 2);  // k = 0 (0 ms) and k = 1 (33 ms)
}

// The order of the entries is not checked, so a list that runs backwards, such as 3000,0, is
// accepted as it stands.
TEST(StepTimes, ElapsedListAcceptsWholeMillisecondsOnly) {
  EXPECT_EQ(ParseElapsedList("0,500,2000"), (Times{0, 500, 2000}));
  EXPECT_EQ(ParseElapsedList("3000,0"), (Times{3000, 0}));
  // Refused in turn: no entry, an empty entry in the middle, a sign, a letter, a fraction, an
  // empty last entry, a leading space and a number too large for int32_t.
  for (const char* bad : {"", "1,,2", "-1", "x", "1.5", "0,", " 1", "99999999999"}) {
    EXPECT_THROW(ParseElapsedList(bad), HostError) << bad;
  }
  try {
    ParseElapsedList("0,10,abc");
  } catch (const HostError& error) {
    // Entries are counted from 1 in the message, so the third part of the list is entry 3, and its
    // text is quoted as it was given.
    EXPECT_NE(std::string(error.what()).find("\"abc\" (entry 3)"), std::string::npos)
        << error.what();
  }
}

// No scaling or blending takes place: the second pixel has a fourth byte of 0x80, yet its colour
// 0x405060 arrives at full strength with the top byte cleared.
TEST(Fit, SameSizeIsCopiedWithoutAlpha) {
  Picture picture(2, 1);
  picture.pixels = {0xFF102030u, 0x80405060u};
  const Picture fitted = FitToStage(picture, 2, 1, "p");
  EXPECT_EQ(fitted.pixels, (std::vector<uint32_t>{0x102030u, 0x405060u}));
}

TEST(Fit, LetterboxesKeepingProportions) {
  // 2 x 1 red | blue into 4 x 4: scaled to 4 x 2, centred, black bars above and below.
  Picture picture(2, 1);
  picture.pixels = {Rgb(255, 0, 0), Rgb(0, 0, 255)};
  const Picture fitted = FitToStage(picture, 4, 4, "p");
  for (int32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(fitted.At(x, 0), 0u);
    EXPECT_EQ(fitted.At(x, 3), 0u);
  }
  for (int32_t y = 1; y <= 2; ++y) {
    // The outer columns sample at -0.25 and 1.25, outside the two pixel centres, and so take the
    // edge pixel unblended.
    EXPECT_EQ(fitted.At(0, y), Rgb(255, 0, 0));
    EXPECT_EQ(fitted.At(3, y), Rgb(0, 0, 255));
    // Inner columns sample a quarter and three quarters of the way: a blend of both.
    EXPECT_EQ(fitted.At(1, y), Rgb(191, 0, 64));
    // Column x samples the source at (x + 0.5) / 2 - 0.5. Column 1 lands on 0.25, giving 0.75 *
    // 255 = 191 red and 64 blue after rounding; column 2 lands on 0.75 and swaps the two.
    EXPECT_EQ(fitted.At(2, y), Rgb(64, 0, 191));
  }
  // Pillarboxed: 1 x 2 into 4 x 2 is 1 x 2 at x = 1 (centred, rounded down).
  Picture tall(1, 2);
  tall.pixels = {Rgb(9, 9, 9), Rgb(9, 9, 9)};
  // The height limits the scale to 2 / 2 = 1, so one column is picture and three are bar: one on
  // the left, two on the right.
  const Picture pillar = FitToStage(tall, 4, 2, "p");
  EXPECT_EQ(pillar.At(0, 0), 0u);
  EXPECT_EQ(pillar.At(1, 0), Rgb(9, 9, 9));
  EXPECT_EQ(pillar.At(2, 1), 0u);
}

// Fitting 1000 pixels into 10 scales by 1/100, which leaves a height of 0.01 pixel. That has to be
// an error and not an empty stage.
TEST(Fit, RefusesAPictureThatWouldVanish) {
  const Picture line(1000, 1);
  try {
    FitToStage(line, 10, 10, "TO picture line.png");
    // FAIL records the failure and leaves the test; it does not throw a HostError that the handler
    // below could mistake for the expected one.
    FAIL() << "fitted";
  } catch (const HostError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("TO picture line.png (1000 x 1) cannot be fitted"), std::string::npos)
        << message;
    EXPECT_NE(message.find("high"), std::string::npos) << message;
  }
}

TEST(Y4m, StudioRangeBt601) {
  // Black, white and red land exactly on the studio-range values.
  EXPECT_EQ(y4m::Luma(0, 0, 0), 16);
  EXPECT_EQ(y4m::BlueDifference(0, 0, 0), 128);
  EXPECT_EQ(y4m::Luma(255, 255, 255), 235);
  EXPECT_EQ(y4m::RedDifference(255, 255, 255), 128);
  // The exact luma of red is 16 + 65.481 = 81.48; the integer result expected here is 82, inside
  // the one step allowed below.
  EXPECT_EQ(y4m::Luma(255, 0, 0), 82);
  EXPECT_EQ(y4m::BlueDifference(255, 0, 0), 90);
  EXPECT_EQ(y4m::RedDifference(255, 0, 0), 240);
  // Everything else within one step of the exact conversion.
  for (uint32_t r = 0; r < 256; r += 15) {
    // Steps of 15 reach both 0 and 255, so the loops cover 18 values a channel, 5832 colours, with
    // the corners of the colour cube among them.
    for (uint32_t g = 0; g < 256; g += 15) {
      for (uint32_t b = 0; b < 256; b += 15) {
        // The luma weights add up to 219, which spans 16 to 235. The weights of each colour
        // difference add up to 0, so a grey gives 128.
        const double y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
        const double u = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
        const double v = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
        EXPECT_NEAR(y4m::Luma(r, g, b), y, 1.0) << r << "," << g << "," << b;
        EXPECT_NEAR(y4m::BlueDifference(r, g, b), u, 1.0) << r << "," << g << "," << b;
        EXPECT_NEAR(y4m::RedDifference(r, g, b), v, 1.0) << r << "," << g << "," << b;
      }
    }
  }
}

// Three bytes fill a group of four characters, two need one padding sign and one needs two; empty
// input gives empty text.
TEST(Base64, EncodesAndRefusesWhatIsNotBase64) {
  EXPECT_EQ(EncodeBase64({'a', 'b', 'c'}), "YWJj");
  EXPECT_EQ(EncodeBase64({'a', 'b'}), "YWI=");
  EXPECT_EQ(EncodeBase64({'a'}), "YQ==");
  EXPECT_EQ(EncodeBase64({}), "");
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
  // 256 bytes are 85 groups of three and one byte over, so this round trip covers each byte value
  // and a padded end.
  EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
  EXPECT_EQ(DecodeBase64("YWI="), (std::vector<uint8_t>{'a', 'b'}));
  // Refused in turn: a length that is not a multiple of four, padding before data, three padding
  // signs, data after padding, a space, and a character outside the alphabet.
  for (const char* bad : {"YWJ", "YW=j", "Y===", "YQ==YQ==", "YW J", "YWJ*"}) {
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
  }
}

TEST(Guid, RegistryFormRoundTrips) {
  const std::optional<MervoGUID> water = ParseGuid("{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}");
  // The fields below are read through the optional, which must hold a value first.
  ASSERT_TRUE(water);
  EXPECT_EQ(water->data1, 0x5E396A67u);
  EXPECT_EQ(water->data2, 0xD318u);
  EXPECT_EQ(water->data3, 0x4D8Eu);
  // data4 keeps the text's byte order: A5 opens the fourth group and E0 ends the fifth.
  EXPECT_EQ(water->data4[0], 0xA5);
  EXPECT_EQ(water->data4[7], 0xE0);
  EXPECT_EQ(GuidText(*water), "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}");
  // Braces and capitals are optional on input, while GuidText writes both.
  EXPECT_TRUE(ParseGuid("5e396a67-d318-4d8e-a50d-834ca5ca7ae0"));
  for (const char* bad :
       {"", "{5E396A67-D318-4D8E-A50D-834CA5CA7AE}", "{5E396A67D318-4D8E-A50D-834CA5CA7AE0}",
        "{5E396A67-D318-4D8E-A50D-834CA5CA7AEG}"}) {
    EXPECT_FALSE(ParseGuid(bad)) << bad;
  }
}

TEST(Settings, ChoicesByCaptionAnyCaseOrNumber) {
  Effect effect;
  effect.symbol = "MervoWater";
  const Field directions{
      "Direction", MERVO_FIELD_INTEGER, 0, 2, {"North", "North - East", "Nord- West"}};
  EXPECT_EQ(ChoiceIndex(effect, directions, "--direction", "north - east"), 1);
  EXPECT_EQ(ChoiceIndex(effect, directions, "--direction", "NORTHEAST"), 1);  // loosely
  // The caption has a space after its hyphen that this text lacks, so spacing must not count in
  // the comparison.
  EXPECT_EQ(ChoiceIndex(effect, directions, "--direction", "nord-west"), 2);
  EXPECT_EQ(ChoiceIndex(effect, directions, "--direction", "2"), 2);
  // Three captions are numbered 0 to 2, so 3 is one past the end. Empty text must not match a
  // caption either.
  for (const char* bad : {"3", "-1", "South", ""}) {
    try {
      ChoiceIndex(effect, directions, "--direction", bad);
      // ADD_FAILURE lets the loop go on, so one wrongly accepted value does not hide the others.
      ADD_FAILURE() << bad << " accepted";
    } catch (const HostError& error) {
      // The message lists every valid choice.
      EXPECT_NE(std::string(error.what()).find("0 \"North\", 1 \"North - East\", 2 \"Nord- West\""),
                std::string::npos)
          << error.what();
    }
  }
}

TEST(Settings, ColoursAndSizes) {
  EXPECT_EQ(ParseColor("#FF8000"), 0x0080FFu);  // a colour value keeps red in the low byte
  EXPECT_EQ(ParseColor("#0000ff"), 0xFF0000u);
  // The form is strict: a number sign and exactly six hexadecimal digits.
  for (const char* bad : {"FF8000", "#FF800", "#FF80000", "#GG0000", ""}) {
    EXPECT_FALSE(ParseColor(bad)) << bad;
  }
  EXPECT_EQ(ParseSize("80x60"), std::make_pair(80, 60));
  EXPECT_EQ(ParseSize("8X6"), std::make_pair(8, 6));
  // Both sides must be at least 1, and nothing may follow the second number.
  for (const char* bad : {"80", "0x5", "5x0", "-1x5", "axb", "80x60x2"}) {
    EXPECT_FALSE(ParseSize(bad)) << bad;
  }
}

TEST(HostObjects, CastLookupsByNameAndNumber) {
  HostCast cast;
  const int32_t first = cast.AddLibrary("Internal");
  const int32_t second = cast.AddLibrary("Extra");
  // Libraries are numbered from 1 in the order they are added. A member takes the number it is
  // given within its library, so 3 may exist without 1 or 2.
  cast.AddMember(first, 3, "drop");
  cast.AddMember(second, 1, "texture");
  MervoMovie* movie = &cast;
  EXPECT_EQ(movie->vtbl->has_cast_lib(movie, 2), 1);
  EXPECT_EQ(movie->vtbl->has_cast_lib(movie, 0), 0);
  EXPECT_EQ(movie->vtbl->has_cast_lib(movie, 3), 0);
  int32_t number = 0;
  EXPECT_EQ(movie->vtbl->cast_lib_by_name(movie, "Extra", &number), 1);
  EXPECT_EQ(number, 2);
  // Library names are compared with their case, unlike the captions of choices.
  EXPECT_EQ(movie->vtbl->cast_lib_by_name(movie, "extra", &number), 0);
  // The lookup names no library and still finds a member of the second one.
  MervoMember* texture = movie->vtbl->member_by_name(movie, "texture");
  ASSERT_NE(texture, nullptr);
  EXPECT_STREQ(texture->vtbl->get_name(texture), "texture");
  EXPECT_EQ(movie->vtbl->member_by_number(movie, 1, 3), movie->vtbl->member_by_name(movie, "drop"));
  EXPECT_EQ(movie->vtbl->member_by_number(movie, 1, 1), nullptr);
  EXPECT_EQ(movie->vtbl->member_by_number(movie, 9, 1), nullptr);
  // A member without a picture is not a bitmap.
  const uint8_t* dib = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(texture->vtbl->get_picture(texture, &dib, &size), MERVO_S_FALSE);
}

TEST(HostObjects, StreamsReadWhatTheyHoldAndCountWhatTheyGet) {
  MemoryStream stream({1, 2, 3});
  uint8_t buffer[4] = {};
  EXPECT_EQ(stream.vtbl->read(&stream, buffer, 2), 2u);
  EXPECT_EQ(stream.vtbl->read(&stream, buffer, 4), 1u);  // only one byte left
  EXPECT_EQ(buffer[0], 3);
  // The short read replaced buffer[0] alone, so the byte appended here is 3.
  EXPECT_EQ(stream.vtbl->write(&stream, buffer, 1), 1u);
  EXPECT_EQ(stream.bytes, (std::vector<uint8_t>{1, 2, 3, 3}));
  CountingStream counter;
  EXPECT_EQ(counter.vtbl->write(&counter, buffer, 4), 4u);
  EXPECT_EQ(counter.vtbl->write(&counter, buffer, 3), 3u);
  // The count adds up over calls: 4 + 3.
  EXPECT_EQ(counter.count, 7u);
}

}  // namespace
}  // namespace host
