#pragma once

#include <cstdint>

namespace zem {

// The ids the suite's data files are opened and addressed under (the record manager's file
// table), and their names under the root directory.
constexpr int16_t kTextsFileId = 60;        // "DADES\Textos": letter texts and their groups
constexpr int16_t kPropertiesFileId = 506;  // "DADES\FinquesV": the administered properties
constexpr int16_t kUnitsFileId = 507;       // "DADES\DepartaV": their units and owners
constexpr int16_t kReceiptsFileId = 509;    // "DADES\CobramV": the units' receipts

constexpr const char* kTextsFileName = "DADES\\Textos";
constexpr const char* kPropertiesFileName = "DADES\\FinquesV";
constexpr const char* kUnitsFileName = "DADES\\DepartaV";
constexpr const char* kReceiptsFileName = "DADES\\CobramV";

}  // namespace zem
