// The empty tables of the import, each made from rows of the structure table
// temp.dbf, which is filled, used, emptied and finally deleted.
#include "console/console.h"
#include "import/import_files.h"
#include "import/import_schemas.h"
#include "import/import_steps.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// The structure table describing `fields`, closed: a table is made from it
// only once nothing else holds it.
void describe(TableHandle& structure, FieldSpecs fields) {
  append_structure_rows(structure, fields);
  structure.close();
}

// Opens the structure table again, empties it and describes the next table's fields.
void redescribe(FileSystem& files, FieldSpecs fields) {
  TableHandle structure = TableHandle::open(files, kStructureTable);
  structure.empty_table();
  describe(structure, fields);
}

void create_from_structure(FileSystem& files, std::string_view name) {
  TableHandle::create_from_structure(files, name, kStructureTable).close();
}

}  // namespace

void create_import_tables(FileSystem& files) {
  file_delete(files, kStructureTable);
  TableHandle structure = TableHandle::create_structure_table(files, kStructureTable);
  describe(structure, kLoadedLineFields);
  create_from_structure(files, kLoadedTable);

  redescribe(files, kAuthorListFields);
  create_from_structure(files, kAuthorTable);
  create_from_structure(files, kFullNameTable);
  create_from_structure(files, kEmailTable);

  redescribe(files, kAddressFields);
  create_from_structure(files, kAddressTable);
  redescribe(files, kReferenceFields);
  create_from_structure(files, kReferenceTable);
  redescribe(files, kCoreFields);
  create_from_structure(files, kCoreTable);
  redescribe(files, kLinkFields);
  create_from_structure(files, kLinkTable);

  file_delete(files, kStructureTable);
  release_all();
}

}  // namespace wosnet
