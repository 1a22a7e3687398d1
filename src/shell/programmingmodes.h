// What the modem programming windows are opened for: the read/write window's
// operation (`parmsMode`), what the current-parameters reader reads
// (`currParmsMode`) and the code the code switch window brings the modem into
// (`currSwMode`, and the `codeSwitched` its listeners receive).
// The main window's menus and the other windows set them before they show the
// window, through the window catalog as plain ints; so these are unscoped
// enumerations that convert to int.
#pragma once

#include <cstdint>

namespace zelt {

// The read/write window's operations. Every one reads the modem's banner
// first; the copy modes and Program Parameters then read the image and the
// listing as the read modes do.
enum ParmsMode : int32_t {
    kNoParmsMode = 0,        // after unload; refused at load
    kReadParms = 1,          // "Read Parameters": the image and the listed parameters into UserParms
    kCopyParms = 2,          // "Copy Parameters": merged with the loaded file, the EEPROM write prepared
    kReadAllParms = 3,       // "Read All Parameters": the image into UserParms
    kCopyAllParms = 4,       // "Copy All Parameters"
    kCopyCurrentParms = 5,   // "Copy Current Parameters": the image into UnitParms first
    kProgramParms = 6,       // "Program Parameters": a SET for each changed parameter, SAVE, RESET!, next unit
    kCopyDefaultParms = 7,   // "Copy Default Parameters"
    kWriteDefaultEeprom = 8, // "Write Default EEPROM Parameters": the image of TransceiverParms written
    kWriteTempTable = 9,     // "Write Temp Table Only": the same with the unit's calibration
};

constexpr bool IsParmsMode(int32_t value) { return value >= kReadParms && value <= kWriteTempTable; }

// What the current-parameters reader reads. Another value repeats the
// previous read's steps.
enum CurrentParmsMode : int32_t {
    kCurrImageAndConfig = 0, // the EEPROM image, then the FLASH configuration
    kCurrImageOnly = 1,
    kCurrConfigOnly = 2,
};

// The modem's code images by the numbers of `currSwMode` and `codeSwitched`.
namespace ModemCode {
enum Code : int32_t {
    kNone = 0, // no code wanted (after unload), or none confirmed
    kBoot = 1,
    kApplication = 2,
    kTestTune = 3,
};

constexpr bool IsCode(int32_t value) { return value >= kBoot && value <= kTestTune; }
} // namespace ModemCode

} // namespace zelt
