// The XML library's process-wide set-up.
//
// Xerces-C needs its platform utilities initialised before any parser is
// made, and they must not be terminated while any parser object lives. The
// reader therefore initialises them once per process, on first use, through
// one guard object that terminates them when the process ends (after every
// parser is gone). Any thread may call `kexo_xml_platform_init`; the first
// call does the work (a function-local static, so the set-up runs once).
#pragma once

// Initialises the XML library (locale "en_US") unless done already. Throws
// a level-1 tk_exception when the library cannot be initialised.
void kexo_xml_platform_init();
