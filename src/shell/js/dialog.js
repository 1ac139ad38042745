// Native dialogs for the page's alert and confirm.
// `names`: the page global of the bridge and the message command.
(names) => {
  const bridge = window[names.bridge];

  window.alert = (message) => {
    bridge.invoke(names.message, { message: String(message), kind: 'info' }).catch(() => {});
  };

  // Answers asynchronously, as a promise of the user's choice.
  window.confirm = (message) =>
    bridge.invoke(names.message, {
      message: String(message),
      kind: 'info',
      buttons: 'OkCancel',
    });
}
