#pragma once
// A failure the system reports in its own words, told to the operator in the interface's
// language where the tool knows the cause, with the system's text in brackets behind it.

#include <QString>

namespace kx {

// "没有写入权限（Permission denied）"; a text the tool does not know stays as it is, in
// brackets behind a general "操作失败". A text the tool made itself (this function's, or one of
// the file texts below) is returned as it is, in whichever language it was made.
QString failureText(const QString &systemText);

// The tool's own reasons for refusing a file, in the interface's language.
QString linkRefusedText();                 // the file is a symbolic link
QString undecodableText();                 // neither UTF-8 nor GB18030 text, so it is not rewritten
QString directoryText();                   // the name is a directory
QString notRegularFileText();              // a device, a pipe, a socket
QString tooLargeText(const QString &size); // larger than `size`, not read

} // namespace kx
