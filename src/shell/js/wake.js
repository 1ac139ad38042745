// Tells a page that the shell has queued messages for it.
(names) => window[names.global] && window[names.global].drain()
