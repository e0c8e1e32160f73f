// The empty tables of the import, each made from rows of the structure table
// temp.dbf, which is filled, used, emptied and finally deleted.
#include "console/console.h"
#include "import/import_files.h"
#include "import/import_schemas.h"
#include "import/import_steps.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

// Opens the structure table again, empties it and describes the next table's fields.
void redescribe(FieldSpecs fields) {
  open_table(kStructureTable);
  empty_table();
  append_structure_rows(fields);
}

}  // namespace

void create_import_tables() {
  file_delete(kStructureTable);
  create_structure_table(kStructureTable);
  append_structure_rows(kLoadedLineFields);
  create_table_from(kLoadedTable, kStructureTable);

  redescribe(kAuthorListFields);
  create_table_from(kAuthorTable, kStructureTable);
  create_table_from(kFullNameTable, kStructureTable);
  create_table_from(kEmailTable, kStructureTable);

  redescribe(kAddressFields);
  create_table_from(kAddressTable, kStructureTable);
  redescribe(kReferenceFields);
  create_table_from(kReferenceTable, kStructureTable);
  redescribe(kCoreFields);
  create_table_from(kCoreTable, kStructureTable);
  redescribe(kLinkFields);
  create_table_from(kLinkTable, kStructureTable);

  close_table();
  file_delete(kStructureTable);
  release_all();
}

}  // namespace wosnet
