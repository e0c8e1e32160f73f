// Reads tables through the program's own table layer, as a later run would:
//
//   app_tool_read_tables NAME.dbf...
//
// opens each table (with its memo file), reads every field of every row and
// prints one line per table: "ok NAME" or the failure the layer reported
// (such as "Corruption detected: NAME (...)"). Exit status 0 when every
// table read, 1 otherwise.
#include <cstdio>
#include <string>

#include "table/failure.h"
#include "table/file_io.h"
#include "table/table_handle.h"

int main(int argc, char** argv) {
  using namespace wosnet;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    try {
      TableHandle table = TableHandle::open(operating_system_files(), name);
      for (table.go_top(); !table.at_end(); table.skip_rows(1)) {
        for (int field = 1; field <= table.field_count(); ++field) table.read_field(FieldRef{field});
      }
      table.close();
      std::printf("ok %s\n", name.c_str());
    } catch (const RunStopped& stop) {
      std::printf("%s\n", stop.what());
      status = 1;
    }
  }
  return status;
}
