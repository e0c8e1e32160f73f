// The empty tables of the import, each made from rows of the structure table
// temp.dbf, which is filled, used, emptied and finally deleted.
#include <initializer_list>
#include <string_view>

#include "console/console.h"
#include "import/import_files.h"
#include "import/import_steps.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

struct FieldRow {
  std::string_view name;
  std::string_view type;
  int length;  // 0: no length written (the memo field)
};

using Layout = std::initializer_list<FieldRow>;

const Layout kDataLayout = {{"data", "c", 210}, {"fieldn", "c", 3}};

const Layout kAuthorLayout = {{"nr", "c", 8}, {"au", "c", kAuthorNameWidth}, {"aunr", "n", 4}};

const Layout kAddressLayout = {{"nr", "c", 8}, {"csnr", "n", 6}, {"cs", "c", 254}, {"country", "c", 80}};

const Layout kReferenceLayout = {{"nr", "c", 8},   {"cr", "c", 254},       {"rau", "c", 254},
                                 {"rpy", "n", 5},  {"journalcr", "c", 40}, {"doi", "c", 90}};

const Layout kCoreLayout = {
    {"nr", "c", 8},    {"ti", "c", 254}, {"so", "c", 154}, {"se", "c", 154},  {"la", "c", 10},
    {"dt", "c", 50},   {"ab", "m", 0},   {"sn", "c", 15},  {"pu", "c", 50},   {"tc", "n", 6},
    {"bp", "c", 10},   {"ep", "c", 10},  {"pg", "c", 3},   {"j9", "c", 40},   {"py", "c", 10},
    {"pd", "c", 10},   {"vl", "c", 10},  {"is", "c", 5},   {"doi", "c", 90},  {"ut", "c", 30},
    {"pmid", "c", 10}, {"rp", "c", 254}, {"de", "c", 254}, {"nref", "n", 5},  {"wc", "c", 254},
    {"sc", "c", 254},  {"id", "c", 254}, {"fu", "c", 254}, {"fx", "c", 254},  {"z9", "n", 6},
    {"u1", "n", 6},    {"u2", "n", 6},   {"ga", "c", 10},  {"cr", "c", 80}};

const Layout kLinkLayout = {{"nr", "c", 8}, {"afnr", "n", 6}, {"csnr", "n", 6}};

// Appends one structure row per field to the open structure table.
void describe(const Layout& layout) {
  const FieldRef name = field_ref("field_name");
  const FieldRef type = field_ref("field_type");
  const FieldRef length = field_ref("field_len");
  const FieldRef decimals = field_ref("field_dec");
  for (const FieldRow& row : layout) {
    append_row();
    write_field(name, row.name);
    write_field(type, row.type);
    if (row.length > 0) write_field(length, integer_number(row.length));
    write_field(decimals, integer_number(0));
  }
}

// Opens the structure table again, empties it and describes the next layout.
void redescribe(const Layout& layout) {
  open_table(kStructureTable);
  empty_table();
  describe(layout);
}

}  // namespace

void create_import_tables() {
  file_delete(kStructureTable);
  create_structure_table(kStructureTable);
  describe(kDataLayout);
  create_table_from(kLoadedTable, kStructureTable);

  redescribe(kAuthorLayout);
  create_table_from(kAuthorTable, kStructureTable);
  create_table_from(kFullNameTable, kStructureTable);
  create_table_from(kEmailTable, kStructureTable);

  redescribe(kAddressLayout);
  create_table_from(kAddressTable, kStructureTable);
  redescribe(kReferenceLayout);
  create_table_from(kReferenceTable, kStructureTable);
  redescribe(kCoreLayout);
  create_table_from(kCoreTable, kStructureTable);
  redescribe(kLinkLayout);
  create_table_from(kLinkTable, kStructureTable);

  close_table();
  file_delete(kStructureTable);
  release_all();
}

}  // namespace wosnet
