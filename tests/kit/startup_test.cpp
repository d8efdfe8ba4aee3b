// The library's start-up, run in-process.
#include <gtest/gtest.h>

#include "platform/kit/resources.h"
#include "plugin/registration.h"

namespace {

// Runs the start-up and inspects the class table and resource table it leaves behind; running it
// again must not add classes.
TEST(LibraryStartup, RegistersOnceAndEndsWithTheRegistrationClass) {
  MervoLibraryStartup();
  // A copy, so the second start-up cannot change what it is compared with.
  const std::vector<TDXClassEntry> first = ClassTable();
  MervoLibraryStartup();
  ASSERT_EQ(ClassTable().size(), first.size());

  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back().Class, &TDXRegister::Class());
  EXPECT_EQ(GUIDToString(first.back().Identifier), kMervoLibraryIdentifier);
  EXPECT_EQ(GUIDToString(LibraryIdentifier()), kMervoLibraryIdentifier);
  // The bound leaves out the last entry, the registration class, which belongs to no pair.
  for (size_t i = 0; i + 1 < first.size(); ++i) {
    // Effects come in pairs: an asset class, then its transition class.
    EXPECT_EQ(first[i].Class->Kind, i % 2 == 0 ? TDXClassKind::Asset : TDXClassKind::Transition);
  }
}

TEST(LibraryStartup, InstallsTheLibraryResources) {
  MervoLibraryStartup();
  for (const char* name : {"MERVOBMP", "THUMB", "102", "TFWATEROPTION", "TFFIREOPTION",
                           "TFWINDOPTION", "TFEARTHOPTION"}) {
    EXPECT_NE(FindResource(name), nullptr) << name;
  }
}

}  // namespace
