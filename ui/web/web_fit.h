#pragma once

// On a tablet or a phone (a page whose main pointer is a finger), the window is scaled to fill
// the view's width, never below its own size, so that its fields and buttons grow with it; a
// desktop browser keeps it at its own size. Called before the application starts: Qt takes the
// scale and the page element's size then.
void FitWindowToDevice();

// Lets a drag on the window pan the page where the window was fitted to a finger's device.
// Called once the application has made the window's elements.
void LetDragsPanThePage();
