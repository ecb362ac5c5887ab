// The text form of a property set: a signature line and one block per object
// ("BEGIN OBJECT = {...}", its properties as text, its children's blocks,
// "END OBJECT = name"), and the reader that fills a tree from it, logging
// the values it cannot take into an ".ERR" file.
#pragma once

#include <cstdint>
#include <string>

class PrsOb;

inline constexpr const char kPrsTextSignature[] = "Orvanta QEL Version 3.0,\r\n";
inline constexpr const char kPrsTextSignatureItem[] = "Orvanta QEL Version 3.0";
inline constexpr int32_t kPrsTextSignatureComma = 23;
inline constexpr uint16_t kPrsTextExportFlags = 0x3000;
inline constexpr const char kPrsErrorLogExtension[] = "ERR";

// The text of `object` and its subtree, signature line first.
int16_t PrsExportText(PrsOb* object, uint16_t flags, std::string* text);
// Fills the tree under `project` from `text`: a first block of class Project
// fills the Project itself, any other is created under it. Values that do
// not read are logged in `logPath` (created only when there is one) and
// counted in *errors. 0, or a negative code.
int16_t PrsImportText(PrsOb* project, const std::string& text, const std::string& logPath, int32_t* errors);
// Whether the first bytes of a file are the text form's signature.
bool PrsIsTextForm(const uint8_t* bytes, size_t length);
// The name beside `path` with `extension`, cut at the first "." of the file
// name itself ("my.dir/t.txt" -> "my.dir/t.ERR").
std::string PrsNameBeside(const std::string& path, const char* extension);
