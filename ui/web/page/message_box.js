// The box that gives the mark: the browser's <dialog>, or the page's own where it has none, its
// place over the window and the focus in and out of it.
var messageOpen = false;
var messageShownAt = 0;
var pressedTooSoon = false;
// A press on the box that starts this soon after it opened, a second tap of a pupil who
// tapped «Готово!» twice, does not close it.
var SETTLE_MS = 800;

function openMessage(text) {
    messageOpen = true;
    MessageText.textContent = text;
    MessageBox.showModal();
    messageShownAt = performance.now();
    pressedTooSoon = false;
    placeBox();
    // The focus goes to the box itself first, and to its OK once the box is in the tree, so
    // that a reader that was on «Готово!» (now left behind the box) follows it.
    MessageBox.focus();
    setTimeout(function () {
        if (messageOpen && MessageBox.contains(document.activeElement)) {
            MessageOk.focus();
        }
    }, 300);
}

// The mark goes onto the window and the focus onto it while the box is still in the tree
// (no longer modal, out of sight); the box closes a moment later.
function closeMessage() {
    if (!messageOpen) {
        return;
    }
    messageOpen = false;
    if (MessageBox.open) {
        MessageBox.close();
    }
    MessageBox.classList.add("leaving");
    MessageBox.show();
    show(sheet());
    Label77.focus();
    // Out of the tab order too, so that a quick Tab cannot land on it.
    MessageOk.tabIndex = -1;
    setTimeout(function () {
        MessageBox.close();
        MessageBox.classList.remove("leaving");
        MessageOk.removeAttribute("tabindex");
    }, LEAVING_MS);
}

// Where the browser has no <dialog> (Firefox before 98, Safari before 15.4) the box is the
// page's own, with the dialog's ways: over the window, which takes no click and is hidden
// from readers while it is modal, the focus kept inside and given back when it closes, Esc
// its cancel, and a reader told it is a modal dialog named by its text.
function ownDialog(box) {
    var before = null;
    var hidden = [Form1, Notice];
    function open(modal) {
        if (!box.hasAttribute("open")) {
            before = document.activeElement;
        }
        box.setAttribute("open", "");
        box.setAttribute("aria-modal", String(modal));
        box.modal = modal;
        hidden.forEach(function (element) {
            if (modal) {
                element.setAttribute("aria-hidden", "true");
            } else {
                element.removeAttribute("aria-hidden");
            }
        });
    }
    box.setAttribute("role", "dialog");
    box.className += " own-dialog";
    Object.defineProperty(box, "open", { get: function () { return box.hasAttribute("open"); } });
    box.showModal = function () { open(true); };
    box.show = function () { open(false); };
    box.close = function () {
        if (!box.open) {
            return;
        }
        box.show();
        box.removeAttribute("open");
        if (box.contains(document.activeElement) && before && before.focus) {
            before.focus();
        }
        box.dispatchEvent(new Event("close"));
    };
    box.addEventListener("keydown", function (event) {
        if (event.key === "Escape" || event.key === "Esc") {
            event.preventDefault();
            if (box.dispatchEvent(new Event("cancel", { cancelable: true }))) {
                box.close();
            }
        } else if (event.key === "Tab") {
            event.preventDefault();
            MessageOk.focus();
        }
    });
    // A click or a focus outside the modal box goes nowhere.
    document.addEventListener("mousedown", function (event) {
        if (box.modal && !box.contains(event.target)) {
            event.preventDefault();
        }
    }, true);
    document.addEventListener("focusin", function (event) {
        if (box.modal && !box.contains(event.target)) {
            box.focus();
        }
    });
}
if (typeof MessageBox.showModal !== "function") {
    ownDialog(MessageBox);
}

// Over the window where the view shows it, centred on what the view shows of it, and whole
// in the view.
function placeBox() {
    if (!MessageBox.open) {
        return;
    }
    var viewWidth = document.documentElement.clientWidth;
    var viewHeight = document.documentElement.clientHeight;
    var area = Form1.getBoundingClientRect();
    var box = MessageBox.getBoundingClientRect();
    var centreX = (Math.max(area.left, 0) + Math.min(area.right, viewWidth)) / 2;
    var centreY = (Math.max(area.top, 0) + Math.min(area.bottom, viewHeight)) / 2;
    var left = Math.max(0, Math.min(centreX - box.width / 2, viewWidth - box.width));
    var top = Math.max(0, Math.min(centreY - box.height / 2, viewHeight - box.height));
    // The box's own lengths are scaled with it where CSS zooms it (a transform does not).
    var unit = zoomed ? scale : 1;
    MessageBox.style.left = left / unit + "px";
    MessageBox.style.top = top / unit + "px";
}

function pressedOnTheBox() {
    pressedTooSoon = performance.now() - messageShownAt < SETTLE_MS;
}
if (window.PointerEvent) {
    MessageBox.addEventListener("pointerdown", pressedOnTheBox);
} else {
    MessageBox.addEventListener("touchstart", pressedOnTheBox);
    MessageBox.addEventListener("mousedown", pressedOnTheBox);
}
// A key held down since before the box opened (Enter on «Готово!») repeats into it: only a
// new press counts.
MessageBox.addEventListener("keydown", function (event) {
    if (event.repeat) {
        event.preventDefault();
    }
}, true);

MessageBox.addEventListener("cancel", function (event) {
    event.preventDefault();
    closeMessage();
});
// Enter or Space while the box itself has the focus, before its OK has it, presses OK.
MessageBox.addEventListener("keydown", function (event) {
    if (event.target === MessageBox && !event.repeat &&
        (event.key === "Enter" || event.key === " ")) {
        event.preventDefault();
        closeMessage();
    }
});
MessageBox.addEventListener("close", closeMessage);
MessageOk.addEventListener("click", function (event) {
    // A pointer's click counts its presses; a key's or a screen reader's has none.
    if (event.detail > 0 && pressedTooSoon) {
        return;
    }
    closeMessage();
});
