// What older browsers lack, taken from a modern one before the page's script runs: each a
// function that runs alone in the page (puppeteer's evaluateOnNewDocument, or a script put into
// the page ahead of the page's own, as `asScript` writes it), as the browsers named lack it.
export const WITHOUT = {
  // Firefox before 98, Safari before 15.4: <dialog> is an unknown element, with no showModal.
  dialog: () => {
    delete window.HTMLDialogElement;
    // The deferred page script runs once the document is parsed, after this state change.
    document.addEventListener('readystatechange', () => {
      const dialog = document.querySelector('dialog');
      if (document.readyState !== 'interactive' || !dialog) return;
      const unknown = document.createElement('x-dialog');
      for (const { name, value } of [...dialog.attributes]) unknown.setAttribute(name, value);
      unknown.append(...dialog.childNodes);
      dialog.replaceWith(unknown);
    });
  },
  // Firefox before 96, Safari before 15.4, Chrome before 69.
  locks: () => {
    delete Navigator.prototype.locks;
    delete window.LockManager;
  },
  // Safari before 15, Firefox before 58, Chrome before 61.
  streaming: () => {
    delete WebAssembly.instantiateStreaming;
    delete WebAssembly.compileStreaming;
  },
  // Firefox ESR 52, Safari before 11.1, or a browser in a mode that keeps no site.
  serviceWorker: () => {
    delete Navigator.prototype.serviceWorker;
    delete window.ServiceWorkerContainer;
    delete window.ServiceWorker;
  },
  // Safari before 14, Firefox before 68, Chrome before 67.
  bigint: () => {
    delete window.BigInt;
    delete window.BigInt64Array;
    delete window.BigUint64Array;
  },
  // Firefox before 126: no CSS zoom, neither in the style sheet nor in the object model.
  zoom: () => {
    const supports = CSS.supports;
    CSS.supports = function (...args) {
      return !/^\s*\(?\s*zoom\b/i.test(args[0]) && supports.apply(CSS, args);
    };
    new MutationObserver((changes, observer) => {
      if (!document.head) return;
      const style = document.createElement('style');
      style.textContent = '* { zoom: 1 !important; }';
      document.head.append(style);
      observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  },
  // Where the engine's Intl has no formatToParts (Chrome before 64, Safari before 11), or no
  // NumberFormat at all.
  intl: () => {
    delete Intl.NumberFormat;
  },
};

// The removers of `names` as one script, for a browser driven without evaluateOnNewDocument.
export function asScript(names) {
  return names.map((name) => {
    if (!WITHOUT[name]) throw new Error(`no remover for ${name}`);
    return `(${WITHOUT[name]})();`;
  }).join('\n');
}

// Puts the removers of `names` into a page before anything of its own runs.
export async function removeBeforeLoad(page, names) {
  for (const name of names) {
    if (!WITHOUT[name]) throw new Error(`no remover for ${name}`);
    await page.evaluateOnNewDocument(WITHOUT[name]);
  }
}
