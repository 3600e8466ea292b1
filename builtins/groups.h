// The registration functions of the built-in groups, and the order in which a program
// registers them.
#pragma once

namespace tavrel {

void RegisterMathBuiltins();        // arithmetic and mathematics
void RegisterTextBuiltins();        // text
void RegisterCompareBuiltins();     // comparison and logic
void RegisterSystemBuiltins();      // system and multimedia
void RegisterNumberTextBuiltins();  // number conversion
void RegisterPinyinBuiltins();      // pinyin
void RegisterDateTimeBuiltins();    // date and time
void RegisterDiskBuiltins();        // disk and file

// Every group up to disk and file, in the order of registration: the flow keywords,
// mathematics, variables and arrays, text, comparison and logic, system and multimedia,
// number conversion, pinyin, date and time, disk and file. The program then sets the
// working directory and registers the turtle group last.
void RegisterCoreBuiltins();

}  // namespace tavrel
