#pragma once
// Files that live in memory and reach lasting storage only when asked (the browser's): the
// store asks after each transaction it committed, so that what a frame saved is kept even if
// the page closes next. On the desktop the operating system has them already.
namespace cr {

void syncStoredFiles();

} // namespace cr
