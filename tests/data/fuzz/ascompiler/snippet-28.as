
trace(this == _root); trace(_root.mc._name); trace(mc._parent == _root); trace(_level0 == _root);
trace(mc._target); trace(targetPath(mc)); trace(typeof mc); trace(typeof _root);
