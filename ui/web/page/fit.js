// The window fitted to the screen.

// The window's scale, which the mark's box follows too.
var scale = 1;
var zoomed = !!(window.CSS && CSS.supports && CSS.supports("zoom", "2"));

// On a tablet or a phone the window fills the view's width, and its height where that is
// less, never below its own size; a desktop browser keeps it as it is, but in a view a little
// too short for it (a netbook's), which it fits, down to 0.9 ×. A view narrower than the
// window has it in one column (the style sheet's rules that make_page writes), as it is.
var fitted = { width: 0, height: 0 };
var SHORT_VIEW_SCALE = 0.9;

function fittingScale(touch, width, height) {
    // The column's controls are static; the window's are placed.
    if (window.getComputedStyle(Form1).position === "static") {
        return 1;
    }
    var across = width / Form1.offsetWidth, down = height / Form1.offsetHeight;
    if (touch) {
        return Math.max(1, Math.min(across, down));
    }
    return down < 1 && down >= SHORT_VIEW_SCALE ? down : 1;
}

function fit() {
    // The layout's view, which a phone browser zoomed out to a window wider than it does
    // not widen.
    var width = document.documentElement.clientWidth;
    var height = document.documentElement.clientHeight;
    var touch = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    // A touch screen's view that has only grown shorter is its keyboard opening: the window
    // keeps its scale rather than jump.
    if (!touch || width !== fitted.width || height >= fitted.height) {
        fitted = { width: width, height: height };
        scale = fittingScale(touch, width, height);
        setScale(scale);
    }
    placeBox();
}

// Where CSS has no zoom (Firefox before 126) the window and the box are scaled by a
// transform, the window with the room it takes kept below it.
function setScale(scale) {
    var style = Form1.style;
    if (zoomed) {
        document.documentElement.style.setProperty("--scale", String(scale));
        return;
    }
    style.transformOrigin = MessageBox.style.transformOrigin = "0 0";
    style.transform = MessageBox.style.transform = scale === 1 ? "" : "scale(" + scale + ")";
    style.marginBottom = Form1.getBoundingClientRect().height - Form1.offsetHeight + "px";
}
