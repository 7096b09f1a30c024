# EXPORT1.BAT: sends a caller his warrior as the file DMK2.PLY, when he takes it to
# another board at the end of his play.
# dmk2 runs it with /bin/sh for a caller on serial port 1 (the 1 in the name is the
# port; copy it as EXPORT2.BAT for port 2, and so on).
# It runs in the node's own folder NODE<n> under the game directory (FELLGARD_DIR holds
# the game directory), with the caller's line as its standard input and output. The game
# writes DMK2.PLY there before and removes it after, whatever this script returns.
# Remove this file to turn the download off for this port.
exec sz -b -q -y DMK2.PLY
