"""The Windows client under Wine, for the e2e stage of the Windows build.

The namespace, the stand-in services, waits and limits come from
tests/e2e/harness as they are; X, openbox and the session bus from its
desktop/xsession. What is Wine's own is here:

prefix       -- a fresh Wine prefix with its wineserver, and programs run in it
install      -- the client installed in the prefix beside a web view loader
runtime_log  -- the stand-in web view runtime's call log
win32        -- what Win32 shows of the windows (texts, controls, default button)
task_dialog  -- task dialogs: their texts and buttons, pressed with real input
opener       -- a stand-in xdg-open recording what the client opened
"""
