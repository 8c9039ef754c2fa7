#pragma once

class TForm1;

// The test window as the page's content: drawn from the canvas's top-left corner without a
// title bar of its own (the browser's tab carries the name), graded on time in a hidden tab,
// and its texts kept in the page.
void PutIntoPage(TForm1& form);
