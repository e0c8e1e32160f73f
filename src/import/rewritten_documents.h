// The documents of the rewritten text as the import takes them: each piece
// of the rewrite split into lines where it stands, the lines gathered
// straight into documents, and beside them the data.dbf rows of the same
// lines. They come in batches, one piece of the rewrite each, in order,
// either made by threads of their own a few batches ahead of the import or
// each when it is asked for.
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
#include "import/loaded_rows.h"
#include "import/rewrite.h"
#include "import/rewritten_lines.h"
#include "import/tagged_rows.h"

namespace wosnet {

class RewrittenText;

struct DocumentBatch {
  // The piece of the rewrite whose lines the batch holds (those it ends),
  // and of it the bytes of the text; none when the piece could not be taken.
  RewrittenPiece piece;
  std::string_view text;
  // The first `completed` hold the documents these lines completed, in order.
  std::vector<DocumentLines> documents;
  std::size_t completed = 0;
  // The AB texts of the completed documents, laid out one document after
  // another; abstracts[i] places that of documents[i].
  MemoBlocks abstract_blocks;
  std::vector<LaidOutAbstract> abstracts;
  // After the last line of the text: the document it ends, at
  // documents[completed], its AB text not laid out (it goes in after the
  // end of the text is settled).
  bool final_document = false;
  // Beside the documents: the same lines as whole data.dbf rows, for
  // append_stored_rows.
  std::string rows;
  bool last = false;              // no batch follows
  bool text_ended = false;        // last, and the text was read to its end
  std::int64_t input_behind = 0;  // bytes of data.txt the lines came from, for the progress
  // What ended the batches here before the end of the text, such as a lack
  // of memory: raised once the lines before it are in.
  std::exception_ptr failure;
};

class RewrittenDocuments {
 public:
  // Reads `text` from its start; it must outlive this. With `own_threads`
  // (only where the file system reads in the background) the batches are
  // made ahead: their documents on one thread, their data.dbf rows on another.
  RewrittenDocuments(RewrittenText& text, const LoadedRowLayout& layout, bool own_threads);
  ~RewrittenDocuments();
  RewrittenDocuments(const RewrittenDocuments&) = delete;
  RewrittenDocuments& operator=(const RewrittenDocuments&) = delete;

  // The next batch, valid until the next call; call again only while the
  // batch returned is not the last. Its documents may be exchanged for
  // other (cleared) buffers.
  DocumentBatch& next();
  // After the last batch: raises what ended the batches before the end of
  // the text (a failed piece of the rewrite, or what stopped the batches,
  // such as a lack of memory); nothing when the text was read to its end.
  void report_failure() const;

 private:
  static constexpr std::size_t kBatchesAhead = 3;

  void gather_documents(DocumentBatch& batch);
  void take_document(DocumentBatch& batch);
  void take_final_document(DocumentBatch& batch);
  void move_gathered_document(DocumentBatch& batch);
  void lay_out_rows(DocumentBatch& batch);
  void pass_on_batches(BatchQueue<DocumentBatch>& from, void (RewrittenDocuments::*make)(DocumentBatch&),
                       BatchQueue<DocumentBatch>& to);
  void stop_threads();

  RewrittenText& text_;
  // The documents' walk over the lines, on one thread.
  LineSplitter document_lines_;
  DocumentGatherer documents_;
  AbstractLayout abstract_layout_;
  // The rows' walk over the same lines, on another.
  LineSplitter row_lines_;
  LoadedRowLayout layout_;

  std::unique_ptr<DocumentBatch> current_;  // the batch the import holds
  // Each with room for every batch, so that a hand-over never needs memory.
  BatchQueue<DocumentBatch> spare_{kBatchesAhead + 1};
  BatchQueue<DocumentBatch> documents_made_{kBatchesAhead + 1};
  BatchQueue<DocumentBatch> ready_{kBatchesAhead + 1};
  std::thread documents_thread_;
  std::thread rows_thread_;
};

}  // namespace wosnet
