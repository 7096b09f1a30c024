# IMPORT0.BAT: receives the warrior a caller brings from another board, as the file
# DMK2.PLY, when he asks to upload at the welcome menu.
# dmk2 runs it with /bin/sh for a caller whose board names no serial port: a socket,
# the door's telnet, the listener, BBSDEV.DRP (the 0 in the name is the port). At the
# console it is not run: the sysop puts DMK2.PLY into the game directory himself.
# It runs in the node's own folder NODE<n> under the game directory (FELLGARD_DIR holds
# the game directory), with the caller's line as its standard input and output. The game
# removes any old DMK2.PLY there first, and reads and removes the new one after.
# Remove this file to turn the upload off for this port.
exec rz -b -q -y -u
