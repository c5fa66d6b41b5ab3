// Runs the program once its module is ready, and ends node with the program's exit status: 1 when
// some of its output was lost, in the program's last flush or in the writing of what node_imports.js
// gathered.
//
// As it exits, node puts back the settings of each standard descriptor that was a terminal when it
// started, and aborts where it cannot: on a terminal hung up since (its window closed). Such a
// descriptor is closed first, so that the run ends with its own status; nothing reaches that
// terminal any more.
const sredniaTerminalsAtStart = [0, 1, 2].map((fd) => require('tty').isatty(fd));
Module['onRuntimeInitialized'] = function() {
  Module['_main'](0, 0);
  const status = Module['_srednia_finish']();
  process.exitCode = sredniaNode.flush() ? status : 1;
  sredniaTerminalsAtStart.forEach((wasTerminal, fd) => {
    if (wasTerminal && !require('tty').isatty(fd)) require('fs').closeSync(fd);
  });
};
