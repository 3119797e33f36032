// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Imports the whole records of an error log file into the journal, one entry
// each, in file order, with the file's name and the record's offset.

#include "journal_sink.h"

#include <string>

namespace tavimo::journal {

// Exit status of `tavimo-errlog --journal FILE`: 0 every record imported; 3
// the file ends in a damaged tail shorter than a record, which is reported on
// standard error and never imported (the whole records before it are); 1 the
// file cannot be read, or the journal did not take every record.
int ImportLogFile(const std::string& file, JournalSink& sink);

} // namespace tavimo::journal
