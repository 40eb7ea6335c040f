"""Stand-in translation engine for the console's tests and its run command."""
