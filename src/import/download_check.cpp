#include "import/download_check.h"

#include <algorithm>
#include <cerrno>

#include "import/import_files.h"
#include "table/file_io.h"
#include "table/utf8.h"

namespace wosnet {

namespace {

constexpr std::string_view kChoosePlainText = "; export the records again and choose the \"Plain text\" format";

std::string refusal(std::string_view name, std::string_view what) {
  return "wosnet: " + std::string(name) + " " + std::string(what) + std::string(kChoosePlainText);
}

// What an entry that the table layer would not open as a file is, in words.
std::string kind_of_entry(FileSystem& files, const std::string& name) {
  switch (files.status(name).kind) {
    case EntryStatus::Kind::folder: return "a folder";
    case EntryStatus::Kind::fifo: return "a FIFO";
    case EntryStatus::Kind::device: return "a device";
    case EntryStatus::Kind::socket: return "a socket";
    default: return "not a file";
  }
}

[[noreturn]] void refuse(std::string message) { throw InputRefused(message); }

// UTF-16 text has a byte-order mark or, wherever it writes Latin letters,
// digits or blanks, a zero byte in one of each two positions; other bytes
// with zeros among them are no text at all.
bool looks_like_utf16(std::string_view head) {
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return true;
  const std::size_t pairs = std::min<std::size_t>(head.size(), 4096) / 2;
  std::size_t zeros[2] = {0, 0};
  for (std::size_t i = 0; i < 2 * pairs; ++i) zeros[i % 2] += head[i] == '\0';
  return pairs > 0 && std::max(zeros[0], zeros[1]) * 4 >= pairs;
}

}  // namespace

// The usual wrong exports, told apart by their first bytes.
std::optional<std::string> plain_text_refusal(std::string_view name, std::string_view head) {
  if (looks_like_utf16(head)) return refusal(name, "is a UTF-16 file, not a \"Plain text\" export");
  if (head.find('\0') != std::string_view::npos) return refusal(name, "is a binary file, not a \"Plain text\" export");
  std::string_view text = head.substr(0, kDownloadHeadBytes);
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
  if (first_line.starts_with("PT\t") || first_line.find("\tAU\t") != std::string_view::npos) {
    return refusal(name, "is a tab-delimited export, not \"Plain text\"");
  }
  // Lines may end in LF, CR LF or a lone CR.
  if (!text.starts_with("PT ") && text.find("\nPT ") == std::string_view::npos &&
      text.find("\rPT ") == std::string_view::npos && text.find("\n\xEF\xBB\xBFPT ") == std::string_view::npos &&
      text.find("\r\xEF\xBB\xBFPT ") == std::string_view::npos) {
    return refusal(name, "holds no record of a \"Plain text\" export (no line begins with PT)");
  }
  return std::nullopt;
}

void check_input_file(FileSystem& files) {
  const std::string name = kInputFile;
  errno = 0;
  const File file = File::open(files, name, false, false);
  if (!file.is_open()) {
    const int error = errno;
    // The table layer opens regular files only (a FIFO is not waited for).
    if (error == EISDIR || error == EINVAL) {
      refuse("wosnet: " + name + " is not a regular file (it is " + kind_of_entry(files, name) +
             "); the input must be a file that holds the download");
    }
    refuse("wosnet: cannot read " + name + " (" + system_reason(error) + ")");
  }
  std::string head(kDownloadHeadBytes, '\0');
  errno = 0;
  const std::int64_t got = file.read_at(head.data(), head.size(), 0);
  if (got < 0) refuse("wosnet: cannot read " + name + " (" + system_reason(errno) + ")");
  head.resize(static_cast<std::size_t>(got));
  if (auto reason = plain_text_refusal(name, head)) refuse(*reason);
}

}  // namespace wosnet
