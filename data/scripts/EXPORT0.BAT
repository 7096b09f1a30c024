# EXPORT0.BAT: sends a caller his warrior as the file DMK2.PLY, when he takes it to
# another board at the end of his play.
# dmk2 runs it with /bin/sh for a caller whose board names no serial port: a socket,
# the door's telnet, the listener, BBSDEV.DRP (the 0 in the name is the port). At the
# console it is not run: its presence alone offers the download there, and DMK2.PLY is
# left in the game directory for the sysop.
# It runs in the node's own folder NODE<n> under the game directory (FELLGARD_DIR holds
# the game directory), with the caller's line as its standard input and output. The game
# writes DMK2.PLY there before and removes it after, whatever this script returns.
# Remove this file to turn the download off for this port.
exec sz -b -q -y DMK2.PLY
