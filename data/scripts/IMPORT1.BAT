# IMPORT1.BAT: receives the warrior a caller brings from another board, as the file
# DMK2.PLY, when he asks to upload at the welcome menu.
# dmk2 runs it with /bin/sh for a caller on serial port 1 (the 1 in the name is the
# port; copy it as IMPORT2.BAT for port 2, and so on).
# It runs in the node's own folder NODE<n> under the game directory (FELLGARD_DIR holds
# the game directory), with the caller's line as its standard input and output. The game
# removes any old DMK2.PLY there first, and reads and removes the new one after.
# Remove this file to turn the upload off for this port.
exec rz -b -q -y -u
