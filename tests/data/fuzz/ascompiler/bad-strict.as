x = a === b;
