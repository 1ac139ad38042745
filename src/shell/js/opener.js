// Links that ask for a new window go to the desktop's default handler
// instead of opening inside the web view.
// `names`: the page global of the bridge and the open-URL command.
(names) => {
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a, area') : null;
    if (!link || !link.href) return;
    // The engine reads the target keyword without regard to case.
    const newWindow = link.target.toLowerCase() === '_blank' || event.ctrlKey || event.shiftKey;
    if (!newWindow) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!schemes.has(url.protocol)) return;
    event.preventDefault();
    window[names.bridge].invoke(names.openUrl, { url: url.href }).catch(() => {});
  });
}
