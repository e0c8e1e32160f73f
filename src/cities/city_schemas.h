// The fields of the tables the city network makes from its labels, each
// table's written once: the tables are created from these lists, and the
// tests and the guide's tables of the files are checked against them.
#pragma once

#include <array>

#include "cities/city_label.h"
#include "table/field_spec.h"

namespace wosnet {

// words.dbf: one row per city of the network.
inline constexpr auto kVocabularyFields = std::to_array<FieldSpec>({{"word", 'C', 50}, {"varname", 'C', 10}});

// places.dbf (with --places): one row per address.
inline constexpr auto kPlaceFields = std::to_array<FieldSpec>({
    {"nr", 'C', 8},
    {"csnr", 'N', 6},
    {"city", 'C', kCityLabelWidth},
    {"iso", 'C', 2},
    {"lat", 'N', 9, 4},
    {"lon", 'N', 9, 4},
    {"geonameid", 'N', 10},
    {"found", 'C', 1},
});

}  // namespace wosnet
