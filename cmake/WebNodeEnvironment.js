// Under node the game sees the host's environment, as the desktop game sees its own.
Module['preRun'] = [function () { Object.assign(ENV, process.env); }];
