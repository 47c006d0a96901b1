// regsvr32 over the DLL: what it writes, and that it loses nothing another program set on .glt.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/windows_desktop/windows_desktop_support.hpp"

namespace windows_desktop {
namespace {

// Relative to a root key: the same path serves HKEY_LOCAL_MACHINE and, for a registration per
// user, HKEY_CURRENT_USER.
const wchar_t machine[] = L"Software\\Classes";
const std::wstring thumbnail_key = L"CLSID\\{340D41DF-673D-42B4-A18A-B5615BDD290A}";
const std::wstring decoder_entry =
    L"CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\{2E65230A-145A-4F62-8469-"
    L"A598C0EF4F93}";
// The default value of this key names the class registered under thumbnail_key.
const std::wstring handler_key = L".glt\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";

std::wstring under(const std::wstring& key) {
  return std::wstring(machine) + L"\\" + key;
}

// Reads a string value, the key's default one when `name` is null. A missing key, a missing value,
// another type or a text too long for the buffer all give nullopt.
std::optional<std::wstring> text(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t value[512];
  // In bytes, not characters, as RegGetValueW counts.
  DWORD size = sizeof value;
  if (RegGetValueW(root, under(key).c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

// Any failure to open counts as absent, a refused access too.
bool has_key(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, under(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

// Creates the key and its missing parents. The ASSERT leaves this helper alone: the test is marked
// as failed but runs on.
void set_text(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, under(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and takes in the closing null: "kept" is 5 characters, 10 bytes.
  RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

// The result is ignored, since a missing key is as good as a removed one. It clears the machine's
// branch, not the user's.
void remove_extension() {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, under(L".glt").c_str());
}

TEST(Registration, OnAFreshExtensionWritesItsValuesAndRemovesThemAll) {
  remove_extension();
  // The second round shows that registering over its own values succeeds and changes nothing.
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(regsvr32({"/s", dll_path()}), 0);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"Content Type"), L"image/x-glt");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"PerceivedType"), L"image");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, handler_key, nullptr),
              L"{340D41DF-673D-42B4-A18A-B5615BDD290A}");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, thumbnail_key + L"\\InprocServer32", L"ThreadingModel"),
              L"Apartment");
    EXPECT_TRUE(has_key(HKEY_LOCAL_MACHINE, decoder_entry));
  }
  // The second removal finds nothing left and must still report success.
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(regsvr32({"/u", "/s", dll_path()}), 0);
    EXPECT_FALSE(has_key(HKEY_LOCAL_MACHINE, L".glt")) << "the extension it made stays";
    EXPECT_FALSE(has_key(HKEY_LOCAL_MACHINE, thumbnail_key));
    EXPECT_FALSE(has_key(HKEY_LOCAL_MACHINE, decoder_entry));
  }
}

TEST(Registration, LeavesAnotherProgramsValuesOnTheExtension) {
  remove_extension();
  // Stands in for another program: a default value, a content type, a value of its own and a
  // handler, but no PerceivedType, the one gap the DLL may fill.
  set_text(L".glt", nullptr, L"OtherViewer.Capture");
  set_text(L".glt", L"Content Type", L"image/x-other-capture");
  set_text(L".glt", L"OtherViewer", L"kept");
  set_text(handler_key, nullptr, L"{00000000-1111-2222-3333-444444444444}");
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(regsvr32({"/s", dll_path()}), 0);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", nullptr), L"OtherViewer.Capture");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"Content Type"), L"image/x-other-capture");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"OtherViewer"), L"kept");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, handler_key, nullptr),
              L"{00000000-1111-2222-3333-444444444444}");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"PerceivedType"), L"image") << "was not there";
  }
  ASSERT_EQ(regsvr32({"/u", "/s", dll_path()}), 0);
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", nullptr), L"OtherViewer.Capture");
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"Content Type"), L"image/x-other-capture");
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"OtherViewer"), L"kept");
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, handler_key, nullptr),
            L"{00000000-1111-2222-3333-444444444444}");
  // The value it added goes, while the four set above stay.
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"PerceivedType"), std::nullopt);
  EXPECT_FALSE(has_key(HKEY_LOCAL_MACHINE, thumbnail_key));
  remove_extension();
}

// A value it made and a user changed since is the user's.
TEST(Registration, KeepsAValueChangedSinceItWroteIt) {
  remove_extension();
  ASSERT_EQ(regsvr32({"/s", dll_path()}), 0);
  // Registering again must neither put "image" back nor take "document" for its own value, or the
  // removal below would delete it.
  set_text(L".glt", L"PerceivedType", L"document");
  ASSERT_EQ(regsvr32({"/s", dll_path()}), 0);
  ASSERT_EQ(regsvr32({"/u", "/s", dll_path()}), 0);
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"PerceivedType"), L"document");
  // The value nobody touched is still removed, so ownership is judged value by value and not for
  // the key as a whole.
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, L".glt", L"Content Type"), std::nullopt);
  remove_extension();
}

TEST(Registration, PerUserGoesUnderTheUsersClasses) {
  remove_extension();
  // /n leaves out DllRegisterServer and /i:user calls DllInstall with the text "user" instead.
  ASSERT_EQ(regsvr32({"/s", "/n", "/i:user", dll_path()}), 0);
  EXPECT_TRUE(has_key(HKEY_CURRENT_USER, thumbnail_key));
  EXPECT_TRUE(has_key(HKEY_CURRENT_USER, decoder_entry));
  EXPECT_EQ(text(HKEY_CURRENT_USER, L".glt", L"Content Type"), L"image/x-glt");
  // Nothing may reach the machine's branch; the .glt check relies on remove_extension having
  // cleared it first.
  EXPECT_FALSE(has_key(HKEY_LOCAL_MACHINE, thumbnail_key));
  EXPECT_FALSE(has_key(HKEY_LOCAL_MACHINE, L".glt"));
  ASSERT_EQ(regsvr32({"/u", "/s", "/n", "/i:user", dll_path()}), 0);
  EXPECT_FALSE(has_key(HKEY_CURRENT_USER, thumbnail_key));
  EXPECT_FALSE(has_key(HKEY_CURRENT_USER, L".glt"));
}

}  // namespace
}  // namespace windows_desktop
