#pragma once

class TForm1;

// A reload is not a new test. While the test runs, the page keeps it in the tab's session
// storage (its rows as RecordTest writes them, and its deadline on the page's clock), and leaving
// the page asks the browser's confirmation first. A page that comes up with a test kept puts it
// back: the same problems, the typed answers and the same deadline. Once graded, the test is
// forgotten, so that the next load is a new test, as a new run of the program is.
// Nothing leaves the browser, and nothing outlives the tab.
void KeepTestAcrossReloads(TForm1& form);
