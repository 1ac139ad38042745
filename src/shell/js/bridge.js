// The one way from a page to native commands. The shell decides on every
// request by the page's origin, which the engine sets and no script can.
// `names`: the page global, the bridge endpoint, the response channel and
// the two halves of the refusal text.
(names) => {
  if (window[names.global]) return;

  const callbacks = new Map();
  let nextCallback = 1;

  async function invoke(command, args = {}) {
    let response;
    try {
      // text/plain keeps this a simple request: no preflight to answer.
      response = await fetch(names.endpoint + encodeURIComponent(command), {
        method: 'POST',
        headers: { 'Content-Type': 'text/plain' },
        body: JSON.stringify(args),
      });
    } catch {
      // The engine's content rules stop a request inside the page only for
      // documents that the permission set grants nothing: that is a refusal.
      throw names.refusal[0] + command + names.refusal[1];
    }
    const text = await response.text();
    let value;
    try {
      value = JSON.parse(text);
    } catch {
      throw `malformed bridge response: ${text}`;
    }
    if (!response.ok) throw value;
    return value;
  }

  // A function the native side may call later, by number.
  function callback(fn, once = false) {
    const id = nextCallback++;
    callbacks.set(id, (payload) => {
      if (once) callbacks.delete(id);
      fn(payload);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // Called by the shell when it has queued messages for this page; they are
  // fetched as data, so nothing the shell passes on is ever run as script.
  async function drain() {
    const messages = await invoke(names.channel);
    for (const { callback: id, payload } of messages) {
      const fn = callbacks.get(id);
      if (fn) fn(payload);
    }
  }

  Object.defineProperty(window, names.global, {
    value: Object.freeze({ invoke, callback, unregisterCallback, drain }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
}
