/*
 * Describes the registry entries as lists of Value records, then writes, compares or removes them
 * under the classes key it is given. Entries for the DLL's own class ids are simply overwritten,
 * while those on the shared extension are first checked against a stored list of what the DLL
 * created. Registration writes that list last; unregistration has to read it before it deletes the
 * class key that holds it.
 */
#include "desktop/win32/registration.hpp"

#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "desktop/win32/class_ids.hpp"

namespace glt_windows {
namespace {

using Strings = std::vector<std::wstring>;

std::wstring text_of(REFGUID id) {
  // A GUID in braces takes 38 characters and a terminating zero, so it fits in 40.
  wchar_t text[40];
  StringFromGUID2(id, text, 40);
  return text;
}

std::wstring class_key(REFCLSID id) {
  return L"CLSID\\" + text_of(id);
}

// A value of a key under `classes`, the key made as needed.
struct Value {
  std::wstring key, name;
  DWORD type;
  std::vector<BYTE> data;
};

Value text_value(std::wstring key, std::wstring name, const std::wstring& text) {
  // REG_SZ data counts its terminating zero: L".glt" becomes (4 + 1) * 2 = 10 bytes. holds
  // compares these bytes with the stored ones, so the zero has to be there.
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return {std::move(key), std::move(name), REG_SZ,
          std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t))};
}

Value number_value(std::wstring key, std::wstring name, DWORD number) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&number);
  return {std::move(key), std::move(name), REG_DWORD, std::vector<BYTE>(bytes, bytes + 4)};
}

Value bytes_value(std::wstring key, std::wstring name, std::vector<BYTE> bytes) {
  return {std::move(key), std::move(name), REG_BINARY, std::move(bytes)};
}

// Opens the key, or makes it along with its missing parents, and replaces whatever the value held.
// An empty name stands for the key's default value.
LSTATUS write(HKEY classes, const Value& value) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(classes, value.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                          DWORD(value.data.size()));
  RegCloseKey(key);
  return status;
}

// The value's type and bytes, or false when it is not there.
bool read(HKEY classes, const std::wstring& key, const std::wstring& name, DWORD& type,
          std::vector<BYTE>& data) {
  DWORD size = 0;
  // This call only asks for the size; the next one fills the buffer. RRF_NOEXPAND gives the text
  // as stored, with environment variables not replaced, so that holds compares what is really in
  // the registry.
  if (RegGetValueW(classes, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                   &size) != ERROR_SUCCESS)
    return false;
  data.resize(size);
  if (RegGetValueW(classes, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                   data.data(), &size) != ERROR_SUCCESS)
    return false;
  // The first size can be larger than what is copied, as it may leave room for a string
  // terminator; the surplus would make the comparison in holds fail.
  data.resize(size);
  return true;
}

// Type and bytes must both match: the same text stored as REG_EXPAND_SZ counts as changed.
bool holds(HKEY classes, const Value& value) {
  DWORD type = 0;
  std::vector<BYTE> data;
  return read(classes, value.key, value.name, type, data) && type == value.type &&
         data == value.data;
}

// The thumbnail handler's class, through which the shell makes it.
std::vector<Value> thumbnail_values(const std::wstring& path) {
  const std::wstring key = class_key(thumbnail_class);
  return {text_value(key, L"", L"VGA screen capture thumbnail handler"),
          text_value(key + L"\\InprocServer32", L"", path),
          text_value(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment")};
}

// "QZ" and a version the converters take, little-endian 0x0000 to 0x0100: any low byte with a
// high byte of 0, or the low byte 0 with the high byte 1 (the MIME type's magic).
std::vector<Value> pattern_values(const std::wstring& key, unsigned number,
                                  std::vector<BYTE> pattern, std::vector<BYTE> mask) {
  const std::wstring at = key + L"\\Patterns\\" + std::to_wstring(number);
  // A braced list is evaluated left to right, so Length is read from the pattern before the next
  // entry moves it away. As plain function arguments the order would not be certain.
  return {number_value(at, L"Position", 0), number_value(at, L"Length", DWORD(pattern.size())),
          bytes_value(at, L"Pattern", std::move(pattern)),
          bytes_value(at, L"Mask", std::move(mask)), number_value(at, L"EndOfStream", 0)};
}

// The decoder's class, with what the imaging component reads to choose it, and its entry in the
// decoders' category.
std::vector<Value> decoder_values(const std::wstring& path) {
  const std::wstring key = class_key(decoder_class);
  const std::wstring name = L"VGA screen capture decoder";
  std::vector<Value> values = {
      text_value(key, L"", name),
      text_value(key, L"FriendlyName", name),
      text_value(key, L"Author", L"glt converters developers"),
      text_value(key, L"Vendor", text_of(decoder_vendor)),
      text_value(key, L"Version", L"1.0.0.0"),
      text_value(key, L"SpecVersion", L"1.0.0.0"),
      text_value(key, L"ContainerFormat", text_of(capture_container_format)),
      text_value(key, L"FileExtensions", L".glt"),
      text_value(key, L"MimeTypes", L"image/x-glt"),
      number_value(key, L"SupportsAnimation", 0),
      number_value(key, L"SupportsChromakey", 0),
      number_value(key, L"SupportsLossless", 1),
      number_value(key, L"SupportsMultiframe", 0),
      text_value(key + L"\\InprocServer32", L"", path),
      text_value(key + L"\\InprocServer32", L"ThreadingModel", L"Both"),
      text_value(key + L"\\Formats\\" + text_of(GUID_WICPixelFormat8bppIndexed), L"", L""),
  };
  // Bytes whose mask is 0 are ignored: 'Q', 'Z', 0x37, 0x00 fits the first pattern, while 'Q',
  // 'Z', 0x01, 0x01 fits neither.
  for (auto& pattern : {pattern_values(key, 0, {'Q', 'Z', 0, 0}, {0xFF, 0xFF, 0, 0xFF}),
                        pattern_values(key, 1, {'Q', 'Z', 0, 1}, {0xFF, 0xFF, 0xFF, 0xFF})})
    values.insert(values.end(), pattern.begin(), pattern.end());
  const std::wstring entry =
      class_key(CATID_WICBitmapDecoders) + L"\\Instance\\" + text_of(decoder_class);
  values.push_back(text_value(entry, L"CLSID", text_of(decoder_class)));
  values.push_back(text_value(entry, L"FriendlyName", name));
  return values;
}

// The key under which the shell finds the extension's thumbnail handler: the interface's id.
const wchar_t thumbnail_handler_key[] = L".glt\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";

// What the DLL sets on the extension when nothing is there yet.
std::vector<Value> extension_values() {
  return {text_value(L".glt", L"Content Type", L"image/x-glt"),
          text_value(L".glt", L"PerceivedType", L"image"),
          text_value(thumbnail_handler_key, L"", text_of(thumbnail_class))};
}

// The list of the extension's values that the DLL created, as "key|name", kept in its class key.
const wchar_t created_list[] = L"Created on .glt";

// The form in which the created list names a value: ".glt|Content Type", or a key with a bare bar
// after it for a default value.
std::wstring entry_of(const Value& value) {
  return value.key + L"|" + value.name;
}

// Splits the list at its zeros and stops at the empty string that ends it. The search is bounded
// by the data's length, so a list without a final zero ends there too. A missing list, or one of
// another type, gives no entries, and then no value on the extension counts as the DLL's.
Strings read_created(HKEY classes) {
  DWORD type = 0;
  std::vector<BYTE> data;
  Strings entries;
  if (!read(classes, class_key(thumbnail_class), created_list, type, data) || type != REG_MULTI_SZ)
    return entries;
  const auto* text = reinterpret_cast<const wchar_t*>(data.data());
  const std::size_t length = data.size() / sizeof(wchar_t);
  for (std::size_t at = 0; at < length && text[at] != 0;) {
    const std::wstring entry(text + at, std::find(text + at, text + length, L'\0'));
    entries.push_back(entry);
    at += entry.size() + 1;
  }
  return entries;
}

// Each entry is followed by a zero and the list by one more: "a|" and "b|" take 3 + 3 + 1 = 7
// characters. With no entries a single zero is left, which read_created turns back into an empty
// list.
Value created_value(const Strings& entries) {
  std::wstring joined;
  for (const std::wstring& entry : entries) joined += entry + L'\0';
  joined += L'\0';
  const auto* bytes = reinterpret_cast<const BYTE*>(joined.data());
  return {class_key(thumbnail_class), created_list, REG_MULTI_SZ,
          std::vector<BYTE>(bytes, bytes + joined.size() * sizeof(wchar_t))};
}

bool listed(const Strings& entries, const Value& value) {
  return std::find(entries.begin(), entries.end(), entry_of(value)) != entries.end();
}

// Deletes the key when it holds neither values nor subkeys.
void remove_if_empty(HKEY classes, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(classes, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subkeys = 0, values = 0;
  // RegDeleteKeyW refuses a key with subkeys but not one with values, so the values must be
  // counted here, or another program's would go with the key.
  const LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) RegDeleteKeyW(classes, path.c_str());
}

// A key that is not there counts as removed, which lets unregistration be repeated. The result of
// RegDeleteKeyW is not looked at, because the key itself may already be gone with its tree.
LSTATUS remove_tree(HKEY classes, const std::wstring& path) {
  const LSTATUS status = RegDeleteTreeW(classes, path.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
    RegDeleteKeyW(classes, path.c_str());
    return ERROR_SUCCESS;
  }
  return status;
}

HRESULT result_of(LSTATUS status) {
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // namespace

HRESULT register_classes(HKEY classes, const std::wstring& module_path) {
  // Without the old list, values left by an earlier registration would look like another
  // program's, since they are present now.
  const Strings before = read_created(classes);
  Strings created;
  std::vector<Value> values = thumbnail_values(module_path);
  const std::vector<Value> decoder = decoder_values(module_path);
  values.insert(values.end(), decoder.begin(), decoder.end());
  for (const Value& value : values) {
    if (const LSTATUS status = write(classes, value); status != ERROR_SUCCESS)
      return result_of(status);
  }
  // A value already there is another program's, unless this DLL made it and it is unchanged.
  for (const Value& value : extension_values()) {
    DWORD type = 0;
    std::vector<BYTE> data;
    const bool present = read(classes, value.key, value.name, type, data);
    // An absent value is written and listed. A present one is listed again only if it was listed
    // before and is unchanged; otherwise it is left alone and drops off the list. If PerceivedType
    // was already "image" before the first registration, it is never listed, so it stays after
    // unregistration although the text is the same.
    if (present && !(listed(before, value) && holds(classes, value))) continue;
    if (!present) {
      if (const LSTATUS status = write(classes, value); status != ERROR_SUCCESS)
        return result_of(status);
    }
    created.push_back(entry_of(value));
  }
  return result_of(write(classes, created_value(created)));
}

HRESULT unregister_classes(HKEY classes) {
  const Strings created = read_created(classes);
  for (const Value& value : extension_values()) {
    if (!listed(created, value) || !holds(classes, value)) continue;
    HKEY key = nullptr;
    if (RegOpenKeyExW(classes, value.key.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, value.name.c_str());
      RegCloseKey(key);
    }
  }
  // Deepest key first, as a parent can be empty only once its child is gone.
  for (const wchar_t* path : {thumbnail_handler_key, L".glt\\ShellEx", L".glt"})
    remove_if_empty(classes, path);
  const std::wstring entry =
      class_key(CATID_WICBitmapDecoders) + L"\\Instance\\" + text_of(decoder_class);
  // The thumbnail class comes last because it holds the created list: if removing an earlier key
  // fails, the list is still there for the next attempt.
  for (const std::wstring& path : {entry, class_key(decoder_class), class_key(thumbnail_class)}) {
    if (const LSTATUS status = remove_tree(classes, path); status != ERROR_SUCCESS)
      return result_of(status);
  }
  return S_OK;
}

}  // namespace glt_windows
