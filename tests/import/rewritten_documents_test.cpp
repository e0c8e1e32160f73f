// The documents the import takes straight from the lines of the rewrite: the
// same documents as those gathered from the rows data.dbf holds after the
// rewrite and the load on their own, and beside them those rows, in order,
// whether the batches come from threads of their own or are made when asked
// for; a failure in the middle comes after every row and every document
// before it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "import/import_steps.h"
#include "import/loaded_rows.h"
#include "import/rewrite.h"
#include "import/rewritten_documents.h"
#include "import/rewritten_lines.h"
#include "import/rewritten_text.h"
#include "import/tagged_rows.h"
#include "support/dbf_reader.h"
#include "support/failing_reads.h"
#include "support/failure_recorder.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/sdf_lines.h"
#include "table/table_handle.h"

namespace wosnet {
namespace {

// A document as the import's walks see it: its rows, what follows it and
// where it starts.
std::string document_text(const DocumentLines& lines) {
  std::string text = std::to_string(lines.first_row) + (lines.followed_by_document ? " PT\n" : " end\n");
  for (std::size_t row = 0; row < lines.size(); ++row) {
    text += std::string(lines.tag(row)) + "|" + std::string(lines.data(row)) + "\n";
  }
  return text;
}

struct TakenLines {
  std::string rows;                    // data.dbf's rows, as stored
  std::vector<std::string> documents;  // in order, the final one included
  int batches = 0;
};

// The rewrite, the load of data2.txt on its own, then the documents
// gathered from data.dbf's rows as the import of a loaded table reads them.
TakenLines rewrite_load_and_gather(const std::string& input) {
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", input);
  rewrite_input(operating_system_files());
  create_import_tables(operating_system_files());
  load_tagged_lines(operating_system_files());
  TakenLines taken;
  taken.rows = testing::stored_row_bytes("data.dbf");
  TableHandle loaded = TableHandle::open(operating_system_files(), "data.dbf");
  DocumentGatherer gatherer;
  for (loaded.go_top(); !loaded.at_end(); loaded.skip_rows(1)) {
    if (gatherer.add_row(loaded.read_text("fieldn"), loaded.read_text("data"))) {
      taken.documents.push_back(document_text(gatherer.lines()));
    }
  }
  if (gatherer.finish()) taken.documents.push_back(document_text(gatherer.lines()));
  loaded.close();
  return taken;
}

// Every batch of the documents, each document exchanged for a cleared
// buffer as the import does. `failure` receives what report_failure raised.
TakenLines take_batches(FileSystem& files, bool own_thread, std::optional<Failure>* failure = nullptr) {
  TakenLines taken;
  create_import_tables(files);
  testing::FailureRecorder recorder(FailureChoice::stop);
  RewrittenText text(files);
  TableHandle loaded = TableHandle::open(files, "data.dbf");
  RewrittenDocuments batches(text, LoadedRowLayout::of(loaded), own_thread);
  for (bool last = false; !last;) {
    DocumentBatch& batch = batches.next();
    ++taken.batches;
    taken.rows += batch.rows;
    const std::size_t documents = batch.completed + (batch.final_document ? 1 : 0);
    for (std::size_t document = 0; document < documents; ++document) {
      taken.documents.push_back(document_text(batch.documents[document]));
      DocumentLines cleared;
      std::swap(cleared, batch.documents[document]);
    }
    last = batch.last;
  }
  try {
    batches.report_failure();
  } catch (const RunStopped&) {
    if (failure != nullptr && !recorder.failures.empty()) *failure = recorder.failures.front();
  }
  loaded.close();
  return taken;
}

// Documents enough for several batches (a batch is a piece of the rewrite,
// at most a few thousand lines).
std::string documents_over_batches(int count) {
  std::string input;
  for (int document = 1; document <= count; ++document) {
    input += "PT J\nAU Quorn, A\n   Pelmet, C\nTI Document " + std::to_string(document) +
             " on the flushing of a model estuary\nAB " + std::string(300, 'a') + "\nER\n\n";
  }
  return input;
}

TEST(RewrittenDocuments, TheBatchesHoldTheDocumentsGatheredFromTheLoadsRowsAndThoseRows) {
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"worked example", "PT J\nAU Quorn, AB\n   Pelmet, C\nTI Tracer flow\nER\n\nEF\n"},
      {"empty", ""},
      {"lines before the first document", "FN Clarivate\nVR 1.0\nPT J\nTI x\nER\n"},
      {"byte-order marks and a joint", "\xEF\xBB\xBFPT J\nTI x\nER\nEF\xEF\xBB\xBFPT B\nTI y\nER\nEF"},
      {"a document without rows, a last PT alone", "PT J\nPT J\nTI x\nER\nPT J"},
      {"CR LF and a line past the width", "PT J\r\nAB " + std::string(250, 'a') + "\r\nER\r\n"},
      {"short lines", "PT\nT\n\nPT J\nER"},
      {"several batches", documents_over_batches(6000)},
  };
  for (const auto& [name, input] : inputs) {
    const TakenLines expected = rewrite_load_and_gather(input);
    for (bool own_thread : {true, false}) {
      testing::ScratchFolder scratch;
      testing::write_bytes("data.txt", input);
      const TakenLines taken = take_batches(operating_system_files(), own_thread);
      const std::string label = std::string(name) + (own_thread ? ", own thread" : ", when asked");
      EXPECT_EQ(taken.rows, expected.rows) << label;
      EXPECT_EQ(taken.documents, expected.documents) << label;
      EXPECT_EQ(testing::read_bytes("data2.txt"), rewrite_text(input)) << label;
    }
  }
  // The large input did come in several batches.
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", documents_over_batches(6000));
  EXPECT_GT(take_batches(operating_system_files(), true).batches, 3);
}

TEST(RewrittenDocuments, AFailedReadEndsTheBatchesAfterEveryRowAndDocumentBeforeIt) {
  const std::string input = documents_over_batches(40000);
  const TakenLines whole = rewrite_load_and_gather(input);
  for (bool own_thread : {true, false}) {
    const std::string label = own_thread ? "own thread" : "when asked";
    testing::ScratchFolder scratch;
    testing::write_bytes("data.txt", input);
    std::optional<Failure> failure;
    TakenLines taken;
    {
      // Several batches in, so that the failure comes in the middle.
      testing::FailingReads failing_reads("data.txt", 6'000'000, /*read_ahead=*/true);
      taken = take_batches(failing_reads, own_thread, &failure);
    }
    ASSERT_TRUE(failure.has_value()) << label;
    EXPECT_EQ(failure->kind, FailureKind::read) << label;
    EXPECT_EQ(failure->subject, "data.txt") << label;
    EXPECT_EQ(failure->detail, std::generic_category().message(EIO)) << label;

    // Whole rows, the start of the load's; every document they complete.
    ASSERT_GT(taken.rows.size(), 0u) << label;
    ASSERT_LT(taken.rows.size(), whole.rows.size()) << label;
    EXPECT_EQ(taken.rows, whole.rows.substr(0, taken.rows.size())) << label;
    constexpr std::size_t kRowLength = 1 + 210 + 3;
    ASSERT_EQ(taken.rows.size() % kRowLength, 0u) << label;
    std::size_t document_rows = 0;
    for (std::size_t at = 0; at < taken.rows.size(); at += kRowLength) {
      if (taken.rows.compare(at + 1 + 210, 3, "PT ") == 0) ++document_rows;
    }
    ASSERT_GT(document_rows, 1u) << label;
    const std::vector<std::string> completed(whole.documents.begin(),
                                             whole.documents.begin() + static_cast<std::ptrdiff_t>(document_rows - 1));
    EXPECT_EQ(taken.documents, completed) << label;
  }
}


// A text given a piece at a time, as the load of a text source reads it.
class PiecesSource : public TextSource {
 public:
  PiecesSource(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
  std::string_view peek() override { return text_.substr(0, piece_); }
  void consume(std::size_t count) override { text_.remove_prefix(count); }
  bool failed() const override { return false; }

 private:
  std::string_view text_;
  std::size_t piece_;
};

std::string line_text(const LoadedLine& line) { return std::string(line.tag()) + "|" + std::string(line.data); }

TEST(LineSplitter, CutsThePiecesIntoTheLinesTheLoadReadsWhereverAPieceEnds) {
  const std::string long_data(250, 'a');
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"lines", "PT J\r\nTI x\r\nER\r\n"},
      {"a last line without CR LF", "PT J\r\nER"},
      {"a last line that ends in CR", "PT J\r\nER\r"},
      {"lone LFs and CRs are bytes of their line", "\nPT\nJ\r\nA\rB\r\n\r\r\n"},
      {"empty lines", "\r\n\r\nPT J\r\n\r\n"},
      {"lines of 209, 210, 211 and 250 bytes", "AB " + long_data.substr(0, 206) + "\r\nAB " + long_data.substr(0, 207) +
                                                   "\r\nAB " + long_data.substr(0, 208) + "\r\nAB " + long_data +
                                                   "\r\n"},
      {"a CR past the width", "AB " + long_data.substr(0, 207) + "\r\r\nER\r\n"},
      {"byte-order marks and joints", "\xEF\xBB\xBFPT J\r\nEF\xEF\xBB\xBFPT B\r\nEF\xEF\xBB\xBF\r\nEFPT J\r\nEF"},
      {"short tags", "P\r\nPT\r\nPT \r\n"},
  };
  for (const auto& [name, text] : texts) {
    // The lines as the load of a text reads them, split as data.dbf stores them.
    std::vector<std::string> expected;
    PiecesSource whole(text, text.size() + 1);
    SdfLineReader reader(whole, kLoadedLineWidth);
    for (std::string line; reader.next(line);) expected.push_back(line_text(split_loaded_line(line)));

    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
      LineSplitter splitter;
      std::vector<std::string> lines;
      auto take = [&](const LoadedLine& line) { lines.push_back(line_text(line)); };
      for (std::size_t at = 0; at < text.size(); at += piece) splitter.split(std::string_view(text).substr(at, piece), take);
      splitter.finish(take);
      EXPECT_EQ(lines, expected) << name << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace wosnet
