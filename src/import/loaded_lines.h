// The lines of the rewritten text as the load takes them: each line's
// data.dbf row laid out away from the work areas, and the documents those
// rows complete, handed to the import in batches, in order, either made by a
// thread of their own a few batches ahead of the import or each when it is
// asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "import/abstract_memo.h"
#include "import/batch_queue.h"
#include "import/tagged_rows.h"
#include "table/row_layout.h"
#include "table/sdf_lines.h"
#include "table/table.h"

namespace wosnet {

class RewrittenText;

// An SDF line fills DATA first; the tag and the data come from those
// characters.
inline constexpr std::size_t kLoadedLineWidth = kDataWidth;

// A line as data.dbf stores it: a UTF-8 byte-order mark before its tag is
// dropped (also one right after "EF", where a download was joined to one
// that ends without a line end), the first three characters are the tag
// ("EFP" is stored as "PT ") and the rest is the data. Views into `line`.
struct LoadedLine {
  std::string_view tag;
  std::string_view data;
};
LoadedLine split_loaded_line(std::string& line);

// data.dbf's rows laid out as the table stores them.
class LoadedRowLayout {
 public:
  // Of the current table, which must be data.dbf; usable on any thread.
  static LoadedRowLayout of_current_table();
  // Adds the line's row at the end of `rows`.
  void add(std::string& rows, const LoadedLine& line) const;
  std::size_t row_length() const { return layout_.row_length(); }
  // The tag and the data of a row as stored.
  LoadedLine stored(const char* row) const { return {layout_.stored(row, tag_), layout_.stored(row, data_)}; }

 private:
  RowLayout layout_;
  FieldRef tag_{}, data_{};
};

struct LoadedBatch {
  std::string rows;  // whole data.dbf rows, for append_stored_rows
  // The first `completed` hold the documents these rows completed, in order.
  std::vector<DocumentLines> documents;
  std::size_t completed = 0;
  // The AB texts of the completed documents, laid out one document after
  // another; abstracts[i] places that of documents[i].
  MemoBlocks abstract_blocks;
  std::vector<LaidOutAbstract> abstracts;
  // After the last row of the text: the document it ends, at
  // documents[completed], its AB text not laid out (it goes in after the
  // end of the text is settled).
  bool final_document = false;
  bool last = false;              // no batch follows
  bool text_ended = false;        // last, and the text was read to its end
  std::int64_t input_behind = 0;  // bytes of data.txt the rows came from, for the progress
};

class LoadedLines {
 public:
  // Reads `text` from its start; it must outlive this. With `own_threads`
  // (only where the file system reads in the background) the batches are
  // made ahead: their rows on one thread, their documents from those rows
  // on another.
  LoadedLines(RewrittenText& text, const LoadedRowLayout& layout, bool own_threads);
  ~LoadedLines();
  LoadedLines(const LoadedLines&) = delete;
  LoadedLines& operator=(const LoadedLines&) = delete;

  // The next batch, valid until the next call; call again only while the
  // batch returned is not the last. Its documents may be exchanged for
  // other (cleared) buffers.
  LoadedBatch& next();
  // After the last batch: raises what ended the lines before the end of the
  // text (a failed piece of the rewrite, or what stopped the batches, such as
  // a lack of memory); nothing when the text was read to its end.
  void report_failure() const;

 private:
  static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
  static constexpr std::size_t kBatchesAhead = 3;

  void fill_rows(LoadedBatch& batch);
  void gather_documents(LoadedBatch& batch);
  void take_document(LoadedBatch& batch);
  void take_final_document(LoadedBatch& batch);
  void move_gathered_document(LoadedBatch& batch);
  void pass_on_batches(BatchQueue<LoadedBatch>& from, void (LoadedLines::*make)(LoadedBatch&),
                       BatchQueue<LoadedBatch>& to);
  void stop_threads();

  RewrittenText& text_;
  SdfLineReader lines_;
  LoadedRowLayout layout_;
  DocumentGatherer documents_;
  AbstractLayout abstract_layout_;
  std::string line_;
  // Each set before the last batch is handed over by the thread that sets it.
  std::exception_ptr rows_failure_;
  std::exception_ptr documents_failure_;

  std::unique_ptr<LoadedBatch> current_;  // the batch the import holds
  // Each with room for every batch, so that a hand-over never needs memory.
  BatchQueue<LoadedBatch> spare_{kBatchesAhead + 1};
  BatchQueue<LoadedBatch> rows_made_{kBatchesAhead + 1};
  BatchQueue<LoadedBatch> ready_{kBatchesAhead + 1};
  std::thread rows_thread_;
  std::thread documents_thread_;
};

}  // namespace wosnet
