// The steps of the import and their order, written once: the import, its
// tests and its tools all follow kImportSteps. Each step works on the files
// it is given and ends with every table closed.
#pragma once

#include <string_view>

namespace wosnet {

class FileSystem;

// Creates data.dbf, au.dbf, af.dbf, em.dbf, cs.dbf, cr.dbf, core.dbf and csau.dbf empty.
void create_import_tables(FileSystem& files);
// data.txt into data2.txt (100-byte blocks, cut marker "|||"), on its own.
void rewrite_input(FileSystem& files);
// data2.txt into data.dbf, tag split into FIELDN and DATA, on its own.
void load_tagged_lines(FileSystem& files);
// data.txt rewritten into data2.txt; each document, as soon as the rewrite
// has made its lines, into core.dbf, au.dbf, af.dbf, em.dbf, cs.dbf, cr.dbf
// and its abstract line in temp.txt and abstract.txt, and beside them every
// line into data.dbf; then the links in csau.dbf and the keyword and category tables
// de.dbf, id.dbf and wc.dbf. data.dbf and data2.txt are written only.
void load_and_import_documents(FileSystem& files);
// The same from the rows data.dbf holds already.
void import_loaded_documents(FileSystem& files);
// Removes the import's index files.
void remove_import_indexes(FileSystem& files);

// What the screen shows once the tables are created, and once the documents are in.
void show_wait_after_tables();
void show_wait_after_documents();

struct ImportStep {
  std::string_view name;
  // Its phase in the progress and the phase times; empty when it has none.
  std::string_view phase;
  void (*run)(FileSystem& files);
  // What the screen shows when the step is done; null when it stays as it is.
  // Tests and tools that walk the steps leave the screen alone.
  void (*show_after)();
};

inline constexpr ImportStep kImportSteps[] = {
    {"tables", "", create_import_tables, show_wait_after_tables},
    {"documents", "documents", load_and_import_documents, show_wait_after_documents},
    {"indexes", "", remove_import_indexes, nullptr},
};

}  // namespace wosnet
