// Native dialogs for the page's alert and confirm.
(() => {
  const bridge = window.__ORVELA_BRIDGE__;

  window.alert = (message) => {
    bridge.invoke('plugin:dialog|message', { message: String(message), kind: 'info' }).catch(() => {});
  };

  // Answers asynchronously, as a promise of the user's choice.
  window.confirm = (message) =>
    bridge.invoke('plugin:dialog|message', {
      message: String(message),
      kind: 'info',
      buttons: 'OkCancel',
    });
})();
