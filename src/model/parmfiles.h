// The files technicians keep configurations in: the user parameter file
// ("*.dat", a ConfigRecord's named parameters and channels), the test
// parameter file ("*.tst", a TransceiverRecord) and the radio specifications
// file "radspecs.cfg" (RadSpecsTable).
//
// Readers fill only the fields whose keys hold a value that converts and fits;
// everything else keeps its value. A file that holds none of the sections a
// reader knows is not a file of its kind: the reader returns false and leaves
// the record as it was, as for a missing file. Writers save the whole file at
// once (atomically) and keep keys of other programs; they return true only
// when every key was written.
#pragma once

#include "model/configrecord.h"
#include "model/transceiverrecord.h"

#include <string>

namespace zelt {

// A regular file whose name does not start with "." and that the INI layer
// reads (folders and hidden files count as missing; a device, a pipe or an
// oversized file is refused, and named once, by the layer).
bool IsOrdinaryFile(const std::string& path);

bool ReadUserParmFile(ConfigRecord& record, const std::string& fileName);
bool WriteUserParmFile(const std::string& fileName, const ConfigRecord& record);

bool ReadTestParmFile(TransceiverRecord& record, const std::string& fileName);
bool WriteTestParmFile(const std::string& fileName, const TransceiverRecord& record);

// "radspecs.cfg": read from the user's configuration folder when it is there,
// else from the program's folder; written to the user's configuration folder
// (empty path: there is none). The copy in the program's folder is the
// installed factory file.
std::string RadSpecsReadPath();
std::string RadSpecsWritePath();
std::string FactoryRadSpecsPath();
bool ReadRadSpecs();
bool WriteRadSpecs();
// The factory file into RadSpecsDefaults (missing keys are 0); false, with
// RadSpecsDefaults as it was, when no factory file is installed.
bool ReadFactoryRadSpecs();

} // namespace zelt
