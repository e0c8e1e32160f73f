#include "import/rewritten_lines.h"

namespace wosnet {

void LineSplitter::carry(std::string_view bytes) {
  if (bytes.empty()) return;
  if (carried_length_ == 0) carried_.clear();
  if (carried_.size() < kLoadedLineWidth) carried_.append(bytes.substr(0, kLoadedLineWidth - carried_.size()));
  carried_length_ += static_cast<std::int64_t>(bytes.size());
  carried_last_ = bytes.back();
}

std::string_view LineSplitter::end_carried_line(std::string_view bytes) {
  carry(bytes);
  // The CR is the line's last byte: of the kept bytes, at most those before it.
  const auto without_carriage_return = static_cast<std::size_t>(carried_length_ - 1);
  carried_.resize(std::min(carried_.size(), without_carriage_return));
  carried_length_ = 0;
  return carried_;
}

}  // namespace wosnet
