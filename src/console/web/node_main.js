// Runs the program once its module is ready, and ends node with the program's exit status: 1 when
// some of its output was lost, in the program's last flush or in the writing of what node_imports.js
// gathered.
Module['onRuntimeInitialized'] = function() {
  Module['_main'](0, 0);
  const status = Module['_srednia_finish']();
  process.exitCode = sredniaNode.flush() ? status : 1;
};
