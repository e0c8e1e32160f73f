// The fields of the tables the import makes, each table's written once: the
// import creates the tables from these lists and cuts its values to their
// widths; the tests and the guide's tables of the files are checked against them.
#pragma once

#include <array>

#include "table/field_spec.h"

namespace wosnet {

// data.dbf: one row per line of data2.txt.
inline constexpr auto kLoadedLineFields = std::to_array<FieldSpec>({{"data", 'C', 210}, {"fieldn", 'C', 3}});

// au.dbf, af.dbf and em.dbf; de.dbf and id.dbf are made with au.dbf's fields.
inline constexpr auto kAuthorListFields =
    std::to_array<FieldSpec>({{"nr", 'C', 8}, {"au", 'C', 80}, {"aunr", 'N', 4}});

// wc.dbf: au.dbf's fields with WC for AU, 60 wide, and WCNR for AUNR.
inline constexpr auto kCategoryListFields =
    std::to_array<FieldSpec>({{"nr", 'C', 8}, {"wc", 'C', 60}, {"wcnr", 'N', 4}});

// cs.dbf.
inline constexpr auto kAddressFields =
    std::to_array<FieldSpec>({{"nr", 'C', 8}, {"csnr", 'N', 6}, {"cs", 'C', 254}, {"country", 'C', 80}});

// cr.dbf.
inline constexpr auto kReferenceFields = std::to_array<FieldSpec>(
    {{"nr", 'C', 8}, {"cr", 'C', 254}, {"rau", 'C', 254}, {"rpy", 'N', 5}, {"journalcr", 'C', 40}, {"doi", 'C', 90}});

// core.dbf, with the memo AB in core.dbt.
inline constexpr auto kCoreFields = std::to_array<FieldSpec>({
    {"nr", 'C', 8},    {"ti", 'C', 254}, {"so", 'C', 154}, {"se", 'C', 154},  {"la", 'C', 10},
    {"dt", 'C', 50},   {"ab", 'M', 10},  {"sn", 'C', 15},  {"pu", 'C', 50},   {"tc", 'N', 6},
    {"bp", 'C', 10},   {"ep", 'C', 10},  {"pg", 'C', 3},   {"j9", 'C', 40},   {"py", 'C', 10},
    {"pd", 'C', 10},   {"vl", 'C', 10},  {"is", 'C', 5},   {"doi", 'C', 90},  {"ut", 'C', 30},
    {"pmid", 'C', 10}, {"rp", 'C', 254}, {"de", 'C', 254}, {"nref", 'N', 5},  {"wc", 'C', 254},
    {"sc", 'C', 254},  {"id", 'C', 254}, {"fu", 'C', 254}, {"fx", 'C', 254},  {"z9", 'N', 6},
    {"u1", 'N', 6},    {"u2", 'N', 6},   {"ga", 'C', 10},  {"cr", 'C', 80},
});

// csau.dbf.
inline constexpr auto kLinkFields = std::to_array<FieldSpec>({{"nr", 'C', 8}, {"afnr", 'N', 6}, {"csnr", 'N', 6}});

// The width of AU in au.dbf, af.dbf and em.dbf: a list item is cut to it.
inline constexpr int kAuthorNameWidth = field_width(kAuthorListFields, "au");

}  // namespace wosnet
